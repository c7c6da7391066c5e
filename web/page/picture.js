// The GL side of a frame in WebGL2, as the show does it: a width×height RGBA8 framebuffer
// standing in for the back buffer, the credit texture (unit 0), the scene texture (unit 1), the
// show's shader (translated to GLSL ES 3.00 at build time) and its two passes, and the picture
// scaled onto the canvas.
//
//   const picture = new Picture(gl, wasm, await loadShader(), width, height);
//   for each frame:  picture.drawScene(position); picture.drawDepthOfField(); picture.present();
//   the show's first presented frame: picture.drawWhite() in place of drawDepthOfField()

// A WebGL2 context on `canvas`; `preserve` keeps the drawing buffer for screenshots.
export function createContext(canvas, preserve) {
  const gl = canvas.getContext('webgl2', {
    alpha: false, antialias: false, depth: false, stencil: false,
    preserveDrawingBuffer: preserve, powerPreference: 'high-performance',
  });
  if (!gl) throw new Error('This show needs WebGL2, which this browser or its graphics driver does not provide.');
  return gl;
}

// The translated shader's text.
export async function loadShader() {
  const response = await fetch(new URL('shader.es.glsl', import.meta.url));
  if (!response.ok) throw new Error(`cannot load the shader: HTTP ${response.status}`);
  return response.text();
}

// The rectangle each pass draws over the whole framebuffer (the show draws it with glRects).
const vertexSource = `#version 300 es
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
`;

// The translated shader has its resolution as two specialisation constants (ids 0 and 1), which
// the translator turns into overridable macros: the same text serves every size.
function fragmentSource(text, width, height) {
  const afterVersion = text.indexOf('\n') + 1;
  return `${text.slice(0, afterVersion)}#define SPIRV_CROSS_CONSTANT_ID_0 ${width}.0\n` +
    `#define SPIRV_CROSS_CONSTANT_ID_1 ${height}.0\n${text.slice(afterVersion)}`;
}

export class Picture {
  constructor(gl, wasm, shaderText, width, height) {
    Object.assign(this, { gl, wasm, width, height });
    this.program = this.buildProgram(fragmentSource(shaderText, width, height));
    gl.useProgram(this.program);
    this.slotLocation = gl.getUniformLocation(this.program, 'slot');
    gl.uniform1i(gl.getUniformLocation(this.program, 'credit'), 0);
    gl.uniform1i(gl.getUniformLocation(this.program, 'scene'), 1);
    this.block = new Float32Array(wasm.web_uniform_slots());

    this.colour = gl.createRenderbuffer();
    gl.bindRenderbuffer(gl.RENDERBUFFER, this.colour);
    gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA8, width, height);
    this.framebuffer = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
    gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, this.colour);
    if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE)
      throw new Error(`cannot create a ${width}x${height} RGBA8 framebuffer`);

    // The credit texture: the image the show's set-up copies from the framebuffer holding the
    // credit text, computed by the show's own code.
    const pointer = wasm.web_credit_image(width, height);
    if (!pointer) throw new Error(`no credit image at ${width}x${height}`);
    this.creditTexture = this.createTexture();
    gl.pixelStorei(gl.UNPACK_ALIGNMENT, 1);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE,
      new Uint8Array(wasm.memory.buffer, pointer, width * height * 4));
    this.sceneTexture = this.createTexture();
  }

  buildProgram(fragmentText) {
    const gl = this.gl;
    const program = gl.createProgram();
    for (const [type, source] of [[gl.VERTEX_SHADER, vertexSource], [gl.FRAGMENT_SHADER, fragmentText]]) {
      const shader = gl.createShader(type);
      gl.shaderSource(shader, source);
      gl.compileShader(shader);
      gl.attachShader(program, shader);
    }
    gl.linkProgram(program);
    if (!gl.getProgramParameter(program, gl.LINK_STATUS)) {
      const logs = [gl.getProgramInfoLog(program), ...gl.getAttachedShaders(program).map((s) => gl.getShaderInfoLog(s))];
      throw new Error(`the shader does not build: ${logs.join(' ').replace(/\s+/g, ' ').trim()}`);
    }
    return program;
  }

  // A texture sampled as the show samples its copies: linear, clamped to the edge; left bound.
  createTexture() {
    const gl = this.gl;
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
    return texture;
  }

  // The framebuffer, the program and each texture on its unit, leaving unit 1 (the scene
  // texture) active.
  bindForDraw() {
    const gl = this.gl;
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
    gl.viewport(0, 0, this.width, this.height);
    gl.useProgram(this.program);
    gl.activeTexture(gl.TEXTURE0);
    gl.bindTexture(gl.TEXTURE_2D, this.creditTexture);
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, this.sceneTexture);
  }

  draw() {
    const gl = this.gl;
    gl.uniform1fv(this.slotLocation, this.block);
    gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  }

  // The show's first presented frame: opaque white.
  drawWhite() {
    const gl = this.gl;
    gl.bindFramebuffer(gl.FRAMEBUFFER, this.framebuffer);
    gl.clearColor(1, 1, 1, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
  }

  // The scene pass at a play position (bytes), with the uniform block the show computes there.
  // The next draw is the depth-of-field pass: slot 0 negated (a row of 0 stays a scene pass).
  drawScene(position) {
    const wasm = this.wasm;
    this.block.set(new Float32Array(wasm.memory.buffer, wasm.web_uniform_block(position), this.block.length));
    this.bindForDraw();
    this.draw();
    this.block[0] = -this.block[0];
  }

  // The framebuffer copied into the scene texture, then the depth-of-field pass over it.
  drawDepthOfField() {
    const gl = this.gl;
    this.bindForDraw();
    gl.copyTexImage2D(gl.TEXTURE_2D, 0, gl.RGBA8, 0, 0, this.width, this.height, 0);
    this.draw();
  }

  // The framebuffer scaled onto the canvas with its aspect kept, black bars around it.
  present() {
    const gl = this.gl;
    const { width, height } = gl.canvas;
    const [x0, y0, x1, y1] = new Int32Array(this.wasm.memory.buffer,
      this.wasm.web_letterbox(this.width, this.height, width, height), 4);
    gl.bindFramebuffer(gl.DRAW_FRAMEBUFFER, null);
    gl.viewport(0, 0, width, height);
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    gl.bindFramebuffer(gl.READ_FRAMEBUFFER, this.framebuffer);
    const sameSize = x1 - x0 === this.width && y1 - y0 === this.height;
    gl.blitFramebuffer(0, 0, this.width, this.height, x0, y0, x1, y1, gl.COLOR_BUFFER_BIT,
      sameSize ? gl.NEAREST : gl.LINEAR);
  }
}
