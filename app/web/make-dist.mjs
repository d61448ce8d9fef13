// make-dist.mjs -- puts the page together for serving: node make-dist.mjs STAGE LAYOUT DIST. STAGE
// holds the files under their own names and LAYOUT (JSON, written by the build) says what each is for. Every
// file but the page and the service worker is copied to DIST under a name that carries its content's
// hash (quazo.0123456789ab.wasm), so a browser may keep it for good and a new build is new names;
// files that shrink are also written gzipped beside themselves (NAME.gz) for the server to send.
// The page's references, the list of files the page loads (quazo-files.js), the web app manifest and
// the service worker's list are written with the new names.
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { basename, extname, join } from 'node:path';
import { gzipSync } from 'node:zlib';

const [stage, layoutFile, dist] = process.argv.slice(2);
if (!stage || !layoutFile || !dist) {
  console.error('usage: node make-dist.mjs STAGE LAYOUT DIST');
  process.exit(1);
}
const layout = JSON.parse(readFileSync(layoutFile, 'utf8'));

const next = `${dist}.new`;
rmSync(next, { recursive: true, force: true });
mkdirSync(next, { recursive: true });

// Pictures and the SoundFont barely shrink; everything else is sent gzipped to browsers that ask.
const worthGzip = (bytes) => bytes.length > 512 && gzipSync(bytes, { level: 9 }).length < bytes.length * 0.9;

function put(name, bytes) {
  writeFileSync(join(next, name), bytes);
  if (worthGzip(bytes)) writeFileSync(join(next, `${name}.gz`), gzipSync(bytes, { level: 9 }));
}

const hashed = new Map();  // own name -> { url, size }
function putHashed(name, bytes) {
  const hash = createHash('sha256').update(bytes).digest('hex').slice(0, 12);
  const extension = extname(name);
  const url = `${basename(name, extension)}.${hash}${extension}`;
  put(url, bytes);
  hashed.set(name, { url, size: bytes.length });
  return hashed.get(name);
}

const special = new Set([layout.page, layout.worker]);
for (const name of readdirSync(stage)) {
  if (!special.has(name)) putHashed(name, readFileSync(join(stage, name)));
}
const entry = (name) => {
  const file = hashed.get(name);
  if (!file) throw new Error(`${name} is named in ${layoutFile} but is not in ${stage}`);
  return file;
};

const files = {
  program: { script: entry(layout.program.script), wasm: entry(layout.program.wasm) },
  data: layout.data.map((name) => ({ name, ...entry(name) })),
  music: { scripts: layout.music.scripts.map(entry), soundFont: entry(layout.music.soundFont) },
};
putHashed('quazo-files.js', Buffer.from(
  '// quazo-files.js -- made by the build (app/web/make-dist.mjs): what the page loads, by the names\n' +
  `// the build gave them, with their sizes for the progress bar.\nwindow.quazoFiles = ${JSON.stringify(files, null, 1)};\n`));

const manifest = {
  name: 'Quazo', short_name: 'Quazo', description: 'Quazo - Demo by Tobrik (Lodvik Teram Duvale)',
  id: './', start_url: './', scope: './', display: 'standalone', orientation: 'landscape',
  background_color: '#101018', theme_color: '#101018',
  icons: layout.icons.map(({ file, size }) => ({ src: entry(file).url, sizes: `${size}x${size}`, type: 'image/png' })),
};
putHashed('quazo.webmanifest', Buffer.from(JSON.stringify(manifest, null, 1) + '\n'));

// The page names its own files by their own names; each becomes the build's name.
const page = readFileSync(join(stage, layout.page), 'utf8').replace(/\b(src|href)="([^"/:?#]+)"/g,
  (whole, attribute, name) => (hashed.has(name) ? `${attribute}="${hashed.get(name).url}"` : whole));
put(layout.page, Buffer.from(page));

// The service worker keeps every file of this build; its version is all of their names together.
const kept = ['./', ...[...hashed.values()].map((file) => file.url)].sort();
const version = createHash('sha256').update(kept.join('\n') + page).digest('hex').slice(0, 12);
put(layout.worker, Buffer.from(
  `// made by the build (app/web/make-dist.mjs) from app/web/${layout.worker}: this build's files.\n` +
  `const Build = ${JSON.stringify({ version, files: kept })};\n` + readFileSync(join(stage, layout.worker), 'utf8')));

// Whole or not at all: the old folder goes only once the new one is complete.
rmSync(dist, { recursive: true, force: true });
renameSync(next, dist);
