// The show's only clock: the play position heard, in bytes of the song, from an audio context.
// No DOM, so node's tests import it too.

// The audio context's time since playback began (`begin`, context seconds), less its output
// latency, in whole sample frames, as bytes; it never decreases and stops at 2^32 - 1.
export class PlayClock {
  constructor(context, begin, bytesPerFrame) {
    Object.assign(this, { context, begin, bytesPerFrame, last: 0 });
  }

  position() {
    const seconds = this.context.currentTime - this.begin - (this.context.outputLatency || 0);
    const frames = Math.max(0, Math.floor(seconds * this.context.sampleRate));
    this.last = Math.max(this.last, Math.min(frames * this.bytesPerFrame, 0xffffffff));
    return this.last;
  }
}
