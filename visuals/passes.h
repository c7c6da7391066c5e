// The GL side of a frame, shared by the show, the offline tools, the tests and the benchmarks:
// the offscreen framebuffer that stands in for the back buffer, the credit text, the shader
// program and the two draws of a frame. Needs a current GL 4.3 compatibility context.
//
// How a frame is drawn
// ====================
//
//   passes_setup(width, height, error);      once: framebuffer, credit text, program `pid`
//   passes_draw_depth_of_field();            the first call fills the credit texture
//   for each frame:
//     passes_draw_scene(block);              scene pass; readies the depth-of-field pass
//     passes_draw_depth_of_field();          copy into the scene texture, depth-of-field pass
//
// or, for one frame on its own, passes_draw_frame(block, pass), which makes the same two calls.
// The show's frame loop makes the calls in the order draw_depth_of_field, present, draw_scene:
// each iteration first finishes and presents the frame that the previous one began, then draws
// the scene pass of a new frame. A presented frame therefore shows the play position read one
// iteration earlier.
//
// The uniform block: 33 floats uploaded to uniform location 2 before each draw. Slot 0 is the
// row position and selects the pass: not below zero, the scene pass (colour, with the blur
// amount in alpha); below zero, the depth-of-field pass. passes_draw_scene uploads the block as
// given, draws, and uploads it again with slot 0 negated, so both draws of a frame see the same
// slots 1–32.
//
// Textures. Two textures, both 2D, RGBA8, at the framebuffer's size, linear, clamped:
//   - the credit texture, name 1, on texture unit 0, read by the scene pass (sampler location 0,
//     unit 0 by default);
//   - the scene texture, name 0, on texture unit 1, read by the depth-of-field pass (sampler
//     location 1, which the shader binds to unit 1).
// Neither name is generated. Name 0 is the default texture object that every context has, and a
// compatibility context creates a texture object for any other name at its first bind. Nothing
// else here creates textures (the framebuffer's colour is a renderbuffer), so no name can clash.
//
// The copy. passes_draw_depth_of_field copies the framebuffer into whatever texture the active
// unit holds, then draws. The active unit changes once: passes_setup leaves unit 0 active with
// the credit texture bound, and every passes_draw_scene makes unit 1 active with the scene
// texture bound. So the first call, made right after set-up, copies the credit text (white on
// the black that set-up cleared to) into the credit texture; nothing writes that texture again.
// Every later copy puts the scene pass just drawn, alpha included, into the scene texture.
//
// The first presented frame is white: the first passes_draw_depth_of_field runs before any
// program is in use, so the fixed-function path fills the rectangle with the current colour,
// which is opaque white.
//
// Row 0 never gets depth of field: negating a slot 0 of 0 gives -0, which is not below zero, so
// the second draw of that frame is the scene pass again (over the credit texture, not the scene
// texture) and the frame is presented unblurred.
#pragma once
#include <cstdint>
#include <string>

// The program built from the shader source; 0 until passes_setup succeeds. Only passes_setup
// writes it.
extern const unsigned& pid;

// Creates the width×height RGBA8 framebuffer (bound for drawing and reading), clears it to
// black, draws the credit text into it in white (cell height scaled by height / 1080), binds the
// credit texture to texture unit 0 and compiles the shader with its resolution constant set to
// width×height into `pid`. On failure returns false and sets `error` to one line (with the
// driver's info log for the shader).
bool passes_setup(int width, int height, std::string& error);

// Uses `pid`, uploads `block` (33 floats) and draws the scene pass over the whole framebuffer.
// Then readies the depth-of-field pass of the same block (passes_ready_depth_of_field).
void passes_draw_scene(const float* block);

// Uses `pid`, uploads `block` with slot 0 negated, and makes texture unit 1 active with the
// scene texture bound: what the next passes_draw_depth_of_field needs besides its input image.
void passes_ready_depth_of_field(const float* block);

// Copies the framebuffer into the texture of the active unit and draws one rectangle over the
// whole framebuffer with the program and uniforms in place: the depth-of-field pass of what the
// framebuffer held, after passes_draw_scene. See above for the first call.
void passes_draw_depth_of_field();

// Which image a frame yields: the presented picture (depth-of-field pass) or the scene pass
// itself (colour, with the blur amount in alpha).
enum class frame_pass { presented, scene };

// One frame from `block` (slot 0 as the scene pass sees it): passes_draw_scene, then for the
// presented picture passes_draw_depth_of_field. Needs the credit texture filled.
void passes_draw_frame(const float* block, frame_pass pass);

// Reads the framebuffer as RGBA8, rows bottom-up (width × height × 4 bytes).
void passes_read_pixels(std::uint8_t* rgba);
// The framebuffer object's name, for presenting it (a blit to the window).
unsigned passes_framebuffer();
