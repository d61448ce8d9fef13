// web_music_test_pre.js -- a stand-in for the page's synthesizer (js-synthesizer over FluidSynth):
// the sequencer needs one to open a tune, and this one takes tunes and plays nothing.
Module['synth'] = {
  addSMFDataToPlayer: function() { return Promise.resolve(); },
  playPlayer: function() { return Promise.resolve(); },
  stopPlayer: function() {},
  resetPlayer: function() { return Promise.resolve(); },
};
