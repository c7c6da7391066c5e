// The studio's SDL window, GL context and ImGui with its SDL2 and OpenGL 3 back ends.
#define GL_GLEXT_PROTOTYPES 1
#include "studio/studio_window.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "driver/gl_context.h"
#include "driver/video_start.h"
#include "driver/x11_errors.h"
#include "studio/studio_font.h"

namespace {

constexpr float kFontPixels = 15.0f;

struct {
  SDL_Window* window;
  SDL_GLContext context;
  bool imgui;
} w;

}  // namespace

bool studio_window_open(int width, int height, std::string& error) {
  if (!video_start(error)) return false;
  gl_context_request();
  w.window = SDL_CreateWindow("studio", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!w.window) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  x11_errors_install(w.window, "introtool");
  w.context = gl_context_create(w.window, error);
  if (!w.context) return false;
  SDL_GL_SetSwapInterval(1);  // playing draws at most once per display refresh
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no imgui.ini: the studio keeps no layout
  io.LogFilename = nullptr;
  ImFontConfig font;
  font.FontDataOwnedByAtlas = false;
  io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(studio_font_ttf), int(studio_font_ttf_size), kFontPixels,
                                 &font);
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(w.window, w.context);
  ImGui_ImplOpenGL3_Init("#version 130");
  w.imgui = true;
  return true;
}

bool studio_window_lost() { return w.window && x11_errors_window_lost(); }

void studio_window_close() {
  // A window destroyed by another program is left as it is: tearing it down would only draw X
  // errors, and the process ends.
  if (studio_window_lost()) return;
  if (w.imgui) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    w.imgui = false;
  }
  if (w.context) SDL_GL_DeleteContext(w.context);
  if (w.window) SDL_DestroyWindow(w.window);
  w.context = nullptr;
  w.window = nullptr;
}

SDL_Window* studio_window() { return w.window; }

void studio_window_event(const SDL_Event& event) { ImGui_ImplSDL2_ProcessEvent(&event); }

void studio_window_frame_begin() {
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::NewFrame();
}

bool studio_window_frame_end(std::string& error) {
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (studio_window_lost()) {
    error = "the window was closed by another program";
    return false;
  }
  SDL_GL_SwapWindow(w.window);
  return true;
}

void studio_window_size(int& width, int& height) { SDL_GL_GetDrawableSize(w.window, &width, &height); }
