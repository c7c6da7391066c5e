// The picture's scale in the studio: the full --size while nothing moves, and while the show
// plays or a key is held down (its presses repeating), the largest picture whose cost keeps the
// window responsive, judged from what the pictures drawn so far cost; or a scale the author
// fixed (Alt+1-4). Every scale is drawn by the same program, which the preview's source makes
// compute its picture as at the smaller size (a uniform that the window sets per draw), so a
// scale change builds nothing.
//
//   preview_scale p;
//   each frame: scale = preview_choose(p, moving);  the picture drawn at 1/scale of --size
//               after a picture was computed: preview_measured(p, scale, milliseconds)
#pragma once
#include <string>
#include <string_view>

// The scales offered: the picture at 1/1, 1/2, 1/4 or 1/8 of --size.
inline constexpr int kPreviewScales[] = {1, 2, 4, 8};
// What a picture may cost while something moves, in milliseconds: 20 frames a second.
inline constexpr double kPreviewBudgetMs = 50;
// A larger picture is taken back only when it would cost at most this share of the budget, so
// that a picture near the budget does not make the scale change every frame.
inline constexpr double kPreviewGrowShare = 0.5;
// The uniform that the preview's source multiplies the fragment coordinates by.
inline constexpr std::string_view kPreviewScaleUniform = "studio_preview_scale";

struct preview_scale {
  int fixed = 0;             // 1, 2, 4 or 8 as the author fixed it; 0: chosen by the studio
  int chosen = 1;            // the scale of the last choice: the picture on screen
  int moving = 1;            // the scale chosen while moving
  double full_cost_ms = 0;   // the last picture's cost, as at the full size; 0: none measured
};

// The scale to draw at now.
int preview_choose(preview_scale& p, bool moving);
// A picture computed at 1/scale of --size took `ms` milliseconds.
void preview_measured(preview_scale& p, int scale, double ms);
// "picture 1/2 within 50 ms" (the budget) while a smaller picture is chosen, "picture 1/4 fixed"
// once fixed; empty at the full size chosen.
std::string preview_words(const preview_scale& p);

// A shader source ready to compile (shader_source_from) made to draw as at 1/S of its size,
// S being the uniform kPreviewScaleUniform (1 draws as before): every gl_FragCoord read is
// multiplied by S in x and y. The lines after the #version line keep their numbers.
std::string preview_shader_source(std::string_view source);
