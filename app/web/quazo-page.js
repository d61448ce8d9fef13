// quazo-page.js -- the page around the game: checks that the browser can run it, loads the program
// and its data files with a progress bar, shows the title picture until a click or a key, then starts
// the game with sound; the tune's synthesizer and SoundFont follow. Says what happened when the game
// fails or ends, and plays again without fetching anything.
'use strict';

(function () {
  const canvas = document.getElementById('canvas');
  const overlay = document.getElementById('overlay');
  const message = document.getElementById('message');
  const progress = document.getElementById('progress');
  const again = document.getElementById('again');
  const fullScreenButton = document.getElementById('fullscreen');
  const crowd = new URLSearchParams(location.search).has('crowd');

  // What the tests and the measurements read: the phase, the times, the audio graph.
  const page = (window.quazoPage = { phase: 'loading', missing: [] });

  function say(text, isError) {
    overlay.classList.remove('hidden');
    message.textContent = text;
    message.classList.toggle('error', !!isError);
  }

  // What a browser must have before anything is fetched: the game is WebAssembly with SIMD, its sound
  // is Web Audio. The SIMD probe is a module of one function made of v128 instructions.
  const SimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
    10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);
  function lacking() {
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') return 'WebAssembly';
    try {
      if (!WebAssembly.validate(SimdProbe)) return 'WebAssembly SIMD';
    } catch (e) {
      return 'WebAssembly SIMD';
    }
    if (!window.AudioContext && !window.webkitAudioContext) return 'Web Audio';
    return null;
  }

  // One file as bytes; onBytes hears of every chunk as it comes. Null when the server has none.
  async function fetchBytes(url, onBytes) {
    const response = await fetch(url);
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

  // The bar over the files the page waits for, their sizes known from the build: every byte counts,
  // once. fetch(entry) answers the file's bytes, or null when the server has none.
  function progressOver(entries) {
    const total = entries.reduce((sum, entry) => sum + entry.size, 0) || 1;
    let loaded = 0;
    progress.max = total;
    return (entry) => fetchBytes(entry.url, (n) => {
      loaded += n;
      progress.value = Math.min(loaded, total);
    }).catch(() => null);
  }

  // A script from its bytes, run as the page's own.
  function runScript(bytes) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
      script.onload = () => {
        URL.revokeObjectURL(script.src);
        resolve();
      };
      script.onerror = () => reject(new Error('a script of the page would not run'));
      document.head.appendChild(script);
    });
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
    page.synth = synth;
    await synth.loadSFont(soundFont.buffer);
    return synth;
  }

  // The tune's synthesizer and SoundFont come after what the game needs: the game starts without
  // them, holding its tune until they are in (the promise it is given answers the synthesizer).
  async function loadMusic(context) {
    const music = window.quazoFiles.music;
    const [scripts, soundFont] = await Promise.all([
      Promise.all(music.scripts.map((entry) => fetchBytes(entry.url, () => {}))),
      fetchBytes(music.soundFont.url, () => {}),
    ]);
    if (scripts.some((bytes) => !bytes) || !soundFont) throw new Error('the synthesizer or the SoundFont is missing on the server');
    for (const bytes of scripts) await runScript(bytes);
    return makeSynthesizer(context, soundFont);
  }

  // Once everything is in, the service worker keeps it for the next visit, with or without a network.
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    navigator.serviceWorker.register('quazo-sw.js').then(() => navigator.serviceWorker.ready)
      .then(() => { page.offlineReady = true; })
      .catch((e) => console.warn('no service worker:', e));
  }

  function onGameEvent(name, detail) {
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

  // A fresh instance of the program over what is already in memory: nothing is fetched again.
  function makeGame(loaded) {
    return createQuazo({
      canvas: canvas,
      audioContext: loaded.context,
      synth: loaded.synth,
      // One chain of the synthesizer's calls for every game, so that one game's "close all" comes
      // before the next one's "play" even while the synthesizer is still on its way.
      quazoMusic: loaded.music,
      onQuazoEvent: onGameEvent,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(loaded.program, imports).then((instance) => receive(instance, loaded.program));
        return {};
      },
    });
  }

  // The data files where the game opens them; one the server lacks is left out, and the start-up
  // chain then stops at it as it does on the desktop.
  async function putData(game, loaded) {
    const data = await loaded.data;
    game.FS.mkdir('/data');
    for (const [name, bytes] of data) if (bytes) game.FS.writeFile('/data/' + name, bytes);
  }

  const mainArguments = () => (crowd ? ['--crowd'] : []);

  async function load() {
    const missing = lacking();
    if (missing) {
      page.phase = 'unsupported';
      page.lacking = missing;
      progress.hidden = true;
      say(`This browser lacks ${missing}, which the game needs: play it in a current Firefox, Chrome, ` +
          'Edge or Safari, or install the desktop game.', true);
      return;
    }
    const files = window.quazoFiles;
    const context = new (window.AudioContext || window.webkitAudioContext)();
    // The program first, with the whole link to itself, so the title picture comes as soon as it can;
    // the data files follow while it compiles and shows the title.
    const fetchCounted = progressOver([files.program.script, files.program.wasm, ...files.data]);
    const program = Promise.all([fetchCounted(files.program.script), fetchCounted(files.program.wasm)]);
    const loaded = { context, synth: null, music: { chain: Promise.resolve(), plays: 0 } };
    loaded.data = program.then(() => Promise.all(files.data.map(fetchCounted))).then((bytes) => {
      loaded.dataIn = true;
      page.missing = files.data.filter((entry, i) => !bytes[i]).map((entry) => entry.name);
      return new Map(files.data.map((entry, i) => [entry.name, bytes[i]]));
    });
    const [scriptBytes, wasmBytes] = await program;
    if (!scriptBytes || !wasmBytes) throw new Error('the program is missing on the server');
    await runScript(scriptBytes);
    loaded.program = await WebAssembly.compile(wasmBytes);
    // The music follows once what the game needs is in; the game holds its tune until then.
    loaded.synth = loaded.data.then(() => loadMusic(context)).catch((e) => {
      console.error('no tune:', e);
      return null;
    });
    loaded.synth.then(keepForOffline);
    let game = await makeGame(loaded);
    page.game = game;
    page.audioContext = context;
    game._quazo_show_splash();
    page.phase = 'waiting';
    page.titleMs = performance.now();
    const touch = document.documentElement.classList.contains('touch');
    say((touch ? 'Tap' : 'Click or press a key') + ' to play' + (crowd ? ' (1000 wanderers)' : '') + '.');
    loaded.data.then(() => { progress.hidden = true; });
    // Browsers let a page sound only after a gesture: the click starts the game and its sound.
    const start = async (event) => {
      if (page.phase !== 'waiting') return;
      if (event.type === 'keydown') event.preventDefault();
      window.removeEventListener('keydown', start, true);
      overlay.removeEventListener('click', start);
      canvas.removeEventListener('click', start);
      page.phase = 'starting';
      page.clickedAt = performance.now();
      context.resume();
      if (!loaded.dataIn) say('Loading the data files\u2026');
      await putData(game, loaded);
      game.callMain(mainArguments());
    };
    window.addEventListener('keydown', start, true);
    overlay.addEventListener('click', start);
    canvas.addEventListener('click', start);
    // Play again: a new instance of the compiled program over the same files, in the same page.
    again.addEventListener('click', async () => {
      if (page.phase !== 'ended' && page.phase !== 'failed') return;
      again.hidden = true;
      page.phase = 'starting';
      page.firstFrameMs = undefined;
      page.clickedAt = performance.now();
      game = await makeGame(loaded);
      page.game = game;
      await putData(game, loaded);
      context.resume();
      game.callMain(mainArguments());
    });
  }

  fullScreenButton.addEventListener('click', () => {
    if (page.phase === 'running') page.game._quazo_switch_display();
    canvas.focus();
  });

  load().catch((e) => {
    page.phase = 'failed';
    page.failure = String(e && e.message ? e.message : e);
    say('The page could not load the game: ' + page.failure, true);
  });
})();
