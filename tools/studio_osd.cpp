// Lays out the on-screen display's text and draws it with glDrawPixels.
#define GL_GLEXT_PROTOTYPES 1
#include "tools/studio_osd.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "tools/osd_font.h"
#include "tracks/slot_names.h"

namespace {

constexpr int kMargin = 6;
constexpr int kTrackColumns = 2;

// snprintf ignores the arguments a pattern does not use, so unused ones default to 0. Text beyond
// 159 characters is cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

}  // namespace

std::vector<std::string> studio_osd_text(const studio_osd_lines& l) {
  std::vector<std::string> text;
  text.push_back(format("row %.2f   %.2f s   %.1f fps", l.row, l.seconds, l.fps));
  const float* sync = l.block.data() + show::kSyncSlot;
  std::string sync_line = "sync";
  for (int i = 0; i < show::kSyncUnits; ++i)
    sync_line += " " + std::string(tracks::kSyncNames[std::size_t(i)]) + format(" %.3f", sync[i]);
  text.push_back(sync_line);
  // Tracks are laid out column by column: rows = ceil(count / 2), and cell (r, c) shows track c ×
  // rows + r. With 28 tracks, row 0 shows tracks 0 and 14.
  constexpr int rows = (show::kTrackCount + kTrackColumns - 1) / kTrackColumns;
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < kTrackColumns; ++c) {
      const int t = c * rows + r;
      if (t >= show::kTrackCount) break;
      // Track t's value is read from block slot t + 1.
      std::string cell = std::string(tracks::kTrackNames[std::size_t(t)]) + format(" %9.4f", l.block[std::size_t(t + 1)]);
      // Spaces are inserted after the name to pad it to 13 characters, so the values line up in
      // columns.
      cell.insert(tracks::kTrackNames[std::size_t(t)].size(), 13 - tracks::kTrackNames[std::size_t(t)].size(), ' ');
      line += (c ? "   " : "") + cell;
    }
    text.push_back(line);
  }
  if (!l.message.empty()) text.push_back(l.message);
  return text;
}

void studio_osd_draw(const studio_osd_lines& lines, int window_width, int window_height) {
  const std::vector<std::string> text = studio_osd_text(lines);
  std::size_t columns = 0;
  for (const std::string& line : text) columns = std::max(columns, line.size());
  // The band is clamped to the window size less one margin.
  const int width = std::min(window_width - kMargin, int(columns) * kOsdCellWidth + 2 * kMargin);
  const int height = std::min(window_height - kMargin, int(text.size()) * kOsdCellHeight + 2 * kMargin);
  if (width <= 0 || height <= 0) return;
  // RGBA rows bottom-up, as glDrawPixels takes them: white text over a translucent black band.
  std::vector<std::uint8_t> rgba(std::size_t(width) * std::size_t(height) * 4, 0);
  // Every pixel starts as black at alpha 150, which gives the translucent band.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 150;
  for (std::size_t l = 0; l < text.size(); ++l)
    for (std::size_t k = 0; k < text[l].size(); ++k) {
      int g = static_cast<unsigned char>(text[l][k]) - kOsdFirstChar;
      // Characters outside the font are drawn as '?'.
      if (g < 0 || g >= kOsdGlyphs) g = '?' - kOsdFirstChar;
      for (int y = 0; y < kOsdCellHeight; ++y)
        for (int x = 0; x < kOsdCellWidth; ++x) {
          const int px = kMargin + int(k) * kOsdCellWidth + x;
          // Text line l and glyph row y count from the top. The band's rows count from the bottom,
          // hence the flip.
          const int py = height - 1 - (kMargin + int(l) * kOsdCellHeight + y);
          // Glyph pixels past the band's right edge or below its bottom are skipped.
          if (px >= width || py < 0) continue;
          const std::uint8_t a = osd_font[g][y][x];
          std::uint8_t* p = &rgba[(std::size_t(py) * std::size_t(width) + std::size_t(px)) * 4];
          p[0] = p[1] = p[2] = a;
          // Coverage becomes the gray level, and alpha takes the larger of the band's and the
          // glyph's, so covered pixels show opaque.
          p[3] = std::max(p[3], a);
        }
    }
  // No program is left in use for glDrawPixels; the header promises this.
  glUseProgram(0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // The raster position is the band's bottom-left corner, chosen so the band sits at the window's
  // top.
  glWindowPos2i(0, window_height - height);
  glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glDisable(GL_BLEND);
}
