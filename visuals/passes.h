// The GL side of a frame, shared by the show and the offline tools: the offscreen
// framebuffer that stands in for the back buffer, the credit text, the shader program and
// the draw steps of the frame loop. Needs a current GL 4.3 compatibility context.
#pragma once
#include <cstdint>
#include <string>

// The program built from the shader source; 0 until passes_setup succeeds.
extern unsigned pid;

// Creates the width×height RGBA8 framebuffer (bound for drawing and reading), clears it to
// black, draws the credit text into it (cell height scaled by height / 1080), binds the
// credit texture (name 1) to texture unit 0 and compiles the shader with its resolution
// constant set to width×height into `pid`. On failure returns false and sets `error` to one
// line (with the driver's info log for the shader).
bool passes_setup(int width, int height, std::string& error);

// Frame-loop steps 1–4: the framebuffer becomes the image of the texture bound to the active unit.
void passes_copy_back_buffer();
// Steps 5 and 14: one rectangle over the whole framebuffer with the current program.
void passes_draw_rect();
// Step 8: use `pid`.
void passes_use_program();
// Steps 13 and 16: the 33-float uniform block to location 2.
void passes_upload(const float* block);
// Steps 17–18: texture unit 1 active, with the scene texture (name 0) bound.
void passes_bind_scene_texture();
// Reads the framebuffer as RGBA8, rows bottom-up (width × height × 4 bytes).
void passes_read_pixels(std::uint8_t* rgba);
// The framebuffer object's name, for presenting it (a blit to the window).
unsigned passes_framebuffer();
