// quazo-page.js -- the page around the game: loads the data files and the SoundFont with a progress
// bar, sets up the synthesizer, shows the title picture until a click or a key, then starts the game
// with sound, and says what happened when it fails or ends.
'use strict';

(function () {
  // The files the game opens beside itself (quazo-files.js, made by the build); a missing one is left
  // out, and the start-up chain then stops as it does on the desktop.
  const DataFiles = window.quazoFiles.data;
  const SoundFont = window.quazoFiles.soundFont;

  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const again = document.getElementById('again');
  const fullScreenButton = document.getElementById('fullscreen');
  const crowd = new URLSearchParams(location.search).has('crowd');

  // What the tests and the measurements read: the phase, the times, the audio graph.
  const page = (window.quazoPage = { phase: 'loading', events: [], missing: [] });

  function say(text, isError) {
    overlay.classList.remove('hidden');
    message.textContent = text;
    message.classList.toggle('error', !!isError);
  }

  // One file as bytes, with its share of the progress bar; null when the server has none.
  async function fetchBytes(name, onBytes) {
    const response = await fetch(name);
    if (!response.ok) return null;
    const reader = response.body.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
      onBytes(value.length);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    return bytes;
  }

  async function sizeOf(name) {
    try {
      const response = await fetch(name, { method: 'HEAD' });
      return response.ok ? Number(response.headers.get('Content-Length')) || 0 : 0;
    } catch (e) {
      return 0;
    }
  }

  async function loadFiles(names) {
    const sizes = await Promise.all(names.map(sizeOf));
    const total = sizes.reduce((a, b) => a + b, 0) || 1;
    let loaded = 0;
    progress.max = total;
    const files = await Promise.all(names.map((name) => fetchBytes(name, (n) => {
      loaded += n;
      progress.value = Math.min(loaded, total);
    }).catch(() => null)));
    return new Map(names.map((name, i) => [name, files[i]]));
  }

  // FluidSynth with the SoundFont, playing into an analyser on the way out; null without either.
  async function makeSynthesizer(context, soundFont) {
    if (!soundFont || typeof JSSynth === 'undefined') return null;
    await JSSynth.waitForReady();
    const synth = new JSSynth.Synthesizer();
    synth.init(context.sampleRate);
    const node = synth.createAudioNode(context, 8192);
    const analyser = context.createAnalyser();
    node.connect(analyser);
    analyser.connect(context.destination);
    page.musicAnalyser = analyser;
    await synth.loadSFont(soundFont.buffer);
    return synth;
  }

  function onGameEvent(name, detail) {
    page.events.push(name);
    if (name === 'started') {
      page.phase = 'running';
      overlay.classList.add('hidden');
      fullScreenButton.disabled = false;
      canvas.focus();
    } else if (name === 'first-frame') {
      page.firstFrameMs = performance.now() - page.clickedAt;
    } else if (name === 'failed') {
      page.phase = 'failed';
      page.failure = detail;
      progress.hidden = true;
      const missing = page.missing.length ? ' (missing on the server: ' + page.missing.join(', ') + ')' : '';
      say('The game could not start: ' + detail + missing + '.', true);
      again.hidden = false;
    } else if (name === 'ended') {
      page.phase = 'ended';
      fullScreenButton.disabled = true;
      say('The game has ended.');
      again.hidden = false;
      again.focus();
    }
  }

  async function load() {
    const context = new (window.AudioContext || window.webkitAudioContext)();
    const files = await loadFiles(DataFiles.concat([SoundFont]));
    page.missing = DataFiles.concat([SoundFont]).filter((name) => !files.get(name));
    let synth = null;
    try {
      synth = await makeSynthesizer(context, files.get(SoundFont));
    } catch (e) {
      console.error('no synthesizer:', e);
    }
    const game = await createQuazo({
      canvas: canvas,
      audioContext: context,
      synth: synth,
      onQuazoEvent: onGameEvent,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    });
    game.FS.mkdir('/data');
    for (const name of DataFiles) {
      const bytes = files.get(name);
      if (bytes) game.FS.writeFile('/data/' + name, bytes);
    }
    page.game = game;
    page.audioContext = context;
    game._quazo_show_splash();
    progress.hidden = true;
    page.phase = 'waiting';
    const touch = document.documentElement.classList.contains('touch');
    say((touch ? 'Tap' : 'Click or press a key') + ' to play' + (crowd ? ' (1000 wanderers)' : '') + '.');
    // Browsers let a page sound only after a gesture: the click starts the game and its sound.
    const start = (event) => {
      if (page.phase !== 'waiting') return;
      if (event.type === 'keydown') event.preventDefault();
      window.removeEventListener('keydown', start, true);
      overlay.removeEventListener('click', start);
      canvas.removeEventListener('click', start);
      page.phase = 'starting';
      page.clickedAt = performance.now();
      context.resume();
      game.callMain(crowd ? ['--crowd'] : []);
    };
    window.addEventListener('keydown', start, true);
    overlay.addEventListener('click', start);
    canvas.addEventListener('click', start);
  }

  fullScreenButton.addEventListener('click', () => {
    if (page.phase === 'running') page.game._quazo_switch_display();
    canvas.focus();
  });
  again.addEventListener('click', () => location.reload());

  load().catch((e) => {
    page.phase = 'failed';
    page.failure = String(e && e.message ? e.message : e);
    say('The page could not load the game: ' + page.failure, true);
  });
})();
