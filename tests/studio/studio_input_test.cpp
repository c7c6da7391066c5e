// The window's keys as the binding table names them: every key of every binding, made into the
// SDL key press it stands for, comes back from studio_input_press as that binding's key. A name
// that SDL does not know, or spells otherwise, fails here. No window: SDL's key names need none.
#include "studio/studio_input.h"

#include <gtest/gtest.h>
#include <strings.h>

namespace {

TEST(StudioInput, EveryBindingsKeyIsSdls) {
  for (const key_binding& b : kKeyBindings)
    for (const key_press& want : key_binding_presses(b)) {
      SDL_Keysym key{};
      key.sym = SDL_GetKeyFromName(want.key.c_str());
      ASSERT_NE(key.sym, SDLK_UNKNOWN) << want.key << " in " << b.keys;
      key.mod = Uint16((want.modifiers & kCtrl ? KMOD_LCTRL : 0) | (want.modifiers & kShift ? KMOD_RSHIFT : 0) |
                       (want.modifiers & kAlt ? KMOD_LALT : 0) | KMOD_NUM);
      const key_press got = studio_input_press(key);
      EXPECT_EQ(got.modifiers, want.modifiers) << b.keys;
      EXPECT_EQ(strcasecmp(got.key.c_str(), want.key.c_str()), 0) << got.key << " for " << want.key << " in " << b.keys;
    }
}

}  // namespace
