// Fullscreen for the show: asked for at the start (a browser may refuse; the show then runs in
// the window) and left at the stop. Leaving it by the browser's own means (Escape, F11) is
// reported, so that the show can stop.

// Asks for fullscreen; resolves either way.
export function enterFullscreen() {
  return document.documentElement.requestFullscreen?.().catch(() => {});
}

export function leaveFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
}

// Calls `onLeft` each time the page leaves a fullscreen that it had entered.
export function watchFullscreen(onLeft) {
  let entered = false;
  document.addEventListener('fullscreenchange', () => {
    if (document.fullscreenElement) entered = true;
    else if (entered) {
      entered = false;
      onLeft();
    }
  });
}
