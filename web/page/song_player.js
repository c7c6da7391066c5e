// The song's player in the audio rendering thread: it receives the song in parts as the worker
// renders them, and from a chosen sample frame of the audio context on it plays the song from
// its start, one sample frame per frame. A part not yet received plays as silence, as on the
// native show's device.
//
// Messages in: { part, offset }   song floats (interleaved stereo) and where they go
//              { begin }          the context's sample frame at which the song starts
//              { stop: true }     silence from now on
// Message out:  { begin }          a { begin } taken, with every message sent before it
class SongPlayer extends AudioWorkletProcessor {
  constructor({ processorOptions }) {
    super();
    this.song = new Float32Array(processorOptions.floats);
    this.received = 0;
    this.begin = Infinity;
    this.port.onmessage = ({ data }) => {
      if (data.part) {
        this.song.set(data.part, data.offset);
        this.received = Math.max(this.received, data.offset + data.part.length);
      }
      if (data.begin !== undefined) {
        this.begin = data.begin;
        this.port.postMessage({ begin: data.begin });
      }
      if (data.stop) this.begin = Infinity;
    };
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    for (let i = 0; i < left.length; ++i) {
      const at = 2 * (currentFrame + i - this.begin);
      const playing = at >= 0 && at + 1 < this.received;
      left[i] = playing ? this.song[at] : 0;
      right[i] = playing ? this.song[at + 1] : 0;
    }
    return true;
  }
}

registerProcessor('song-player', SongPlayer);
