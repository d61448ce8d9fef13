// quazo-sw.js -- the page's service worker: keeps every file of one build (Build, written above this
// by the build) so that the game starts with no network after one visit. The page is asked of the
// network first, so a new build is seen on the next visit; every other name carries its content's
// hash and is answered from the cache. A new build installs beside the old one and, once it holds all
// its files, takes over and deletes the old build's cache.
'use strict';

const Cache = 'quazo-' + Build.version;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Cache).then((cache) => cache.addAll(Build.files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith('quazo-') && name !== Cache)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page kept is the one the install fetched with this build's files, never one seen since: a
// newer build's page over this build's files would start nothing offline.
async function page(request) {
  try {
    return await fetch(request);
  } catch (e) {
    const kept = await caches.match('./', { cacheName: Cache });
    if (kept) return kept;
    throw e;
  }
}

async function file(request) {
  const kept = await caches.match(request, { cacheName: Cache });
  return kept || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(request.mode === 'navigate' ? page(request) : file(request));
});
