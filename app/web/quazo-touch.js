// quazo-touch.js -- on a touch screen, the controls a keyboard player has in their hands: a direction
// pad for the thumb (eight directions, the ring's middle stands still), a fire button and an end
// button, laid out by quazo-touch.css with the class "touch" on the page. What a finger on them holds
// is read by the web kit (kit/web/web_touch.cpp) as the keys; this only puts them on the page.
'use strict';

(function () {
  if (!(navigator.maxTouchPoints > 0 || 'ontouchstart' in window)) return;
  document.documentElement.classList.add('touch');

  // One arrow per keypad digit, pointing where that key walks; the ring in the middle is where the pad
  // steers nowhere (a quarter of its radius, as for a gamepad's stick).
  const Arrows = { 6: 0, 3: 45, 2: 90, 1: 135, 4: 180, 7: 225, 8: 270, 9: 315 };
  const arrows = Object.entries(Arrows).map(([digit, angle]) =>
    `<polygon data-digit="${digit}" points="90,0 62,-17 62,17" transform="rotate(${angle})"/>`).join('');

  const controls = document.createElement('div');
  controls.id = 'quazo-touch';
  controls.innerHTML =
    `<div id="quazo-pad" role="img" aria-label="Direction pad" data-held="5">` +
    `<svg viewBox="-100 -100 200 200" aria-hidden="true"><circle class="base" r="99"/>` +
    `<circle class="middle" r="25"/>${arrows}</svg></div>` +
    '<div id="quazo-fire" role="button" aria-label="Fire">Fire</div>' +
    '<div id="quazo-end" role="button" aria-label="End the game">End</div>';
  document.getElementById('stage').after(controls);
})();
