// The song's way to the speakers, as it renders. With an audio worklet (a secure context: https,
// or this machine) the song plays from its start while the rest still renders, far ahead of
// the play position; otherwise it plays once it is complete, from one AudioBuffer.
//
// Both players: add(part, offset) as parts of the song (interleaved stereo floats) arrive,
// complete() once all have; `ready` resolves when play may start; play(from) starts the song at
// sample frame `from` and returns the context time of the song's frame 0, in seconds; stop().

// A player for `floats` song floats on `context`: the streaming one unless `streaming` is false
// or the browser has no audio worklet.
export async function createPlayer(context, floats, streaming) {
  return context.audioWorklet && streaming ? StreamingPlayer.create(context, floats) : new BufferPlayer(context, floats);
}

class StreamingPlayer {
  static async create(context, floats) {
    await context.audioWorklet.addModule(new URL('song_player.js', import.meta.url));
    return new StreamingPlayer(context, floats);
  }

  constructor(context, floats) {
    this.context = context;
    this.node = new AudioWorkletNode(context, 'song-player',
      { numberOfInputs: 0, outputChannelCount: [2], processorOptions: { floats } });
    this.node.connect(context.destination);
    this.ready = new Promise((resolve) => { this.received = resolve; });
  }

  add(part, offset) {
    this.node.port.postMessage({ part, offset }, [part.buffer]);
    this.received();
  }

  complete() {}

  // Starts at a whole sample frame of the context a moment ahead.
  play(from) {
    const begin = Math.ceil((this.context.currentTime + 0.1) * this.context.sampleRate) - from;
    this.node.port.postMessage({ begin });
    return begin / this.context.sampleRate;
  }

  stop() {
    this.node.port.postMessage({ stop: true });
  }
}

class BufferPlayer {
  constructor(context, floats) {
    this.context = context;
    this.sound = new Float32Array(floats);
    this.buffer = null;
    this.ready = new Promise((resolve) => { this.complete = resolve; });
  }

  add(part, offset) {
    this.sound.set(part, offset);
  }

  // Starts now.
  play(from) {
    if (!this.buffer) {
      const frames = this.sound.length / 2;
      this.buffer = this.context.createBuffer(2, frames, this.context.sampleRate);
      const left = this.buffer.getChannelData(0);
      const right = this.buffer.getChannelData(1);
      for (let i = 0; i < frames; ++i) {
        left[i] = this.sound[2 * i];
        right[i] = this.sound[2 * i + 1];
      }
    }
    this.source = this.context.createBufferSource();
    this.source.buffer = this.buffer;
    this.source.connect(this.context.destination);
    const now = this.context.currentTime;
    this.source.start(now, from / this.context.sampleRate);
    return now - from / this.context.sampleRate;
  }

  stop() {
    this.source.stop();
    this.source.disconnect();
  }
}
