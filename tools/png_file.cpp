// PNG output through libpng, with libpng's messages and the system's write errors turned into
// one error line.
#include "tools/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "cli/cli_report.h"
#include "cli/output_file.h"

namespace {

// Carries the output file into libpng's callbacks and keeps one error line for png_write to
// report.
struct png_sink {
  output_file* out;
  std::string error;  // the first failure's reason
};

void write_bytes(png_structp png, png_bytep data, png_size_t bytes) {
  auto* sink = static_cast<png_sink*>(png_get_io_ptr(png));
  // On a failed write, png_error runs on_error, which jumps back to write_rows. The sink already
  // holds output_write's reason, and that reason wins over "write failed".
  if (!output_write(*sink->out, data, bytes, sink->error)) png_error(png, "write failed");
}

// Nothing to flush here; output_commit settles the file.
void flush_nothing(png_structp) {}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* sink = static_cast<png_sink*>(png_get_error_ptr(png));
  // Only the first reason is kept, so a write error recorded earlier is not replaced by libpng's
  // message.
  if (sink->error.empty()) sink->error = "cannot encode " + cli_quoted(sink->out->path) + " as PNG: " + message;
  png_longjmp(png, 1);
}

// Warnings are dropped, so only errors produce an error line.
void on_warning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; nothing with a destructor may live across it.
bool write_rows(png_sink& sink, int width, int height, png_bytepp rows, png_alpha alpha) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A failure of either allocation ends here.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    sink.error = "out of memory for the PNG encoder";
    return false;
  }
  // setjmp returns nonzero when on_error jumps back. The structs are then freed and false is
  // returned with sink.error set.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, write_bytes, flush_nothing);
  const bool opaque = alpha == png_alpha::opaque;
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // For opaque output the IHDR says RGB. The filler setting lets libpng read the 4-byte input
  // pixels and drop each pixel's fourth byte.
  if (opaque) png_set_filler(png, 0, PNG_FILLER_AFTER);  // each pixel's fourth byte is left out
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool png_write(const std::string& path, int width, int height, const std::uint8_t* rgba, png_alpha alpha,
               std::string& error) {
  // The row pointers are built here, outside the setjmp region, and point into the caller's buffer
  // at a stride of width × 4 bytes.
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[std::size_t(y)] = const_cast<png_bytep>(rgba + std::size_t(y) * std::size_t(width) * 4);
  output_file out;
  if (!output_open(out, path, error)) return false;
  png_sink sink{&out, {}};
  if (!write_rows(sink, width, height, rows.data(), alpha)) {
    // A failed encode discards the partial file.
    output_discard(out);
    error = sink.error;
    return false;
  }
  // Committing can still fail, and it reports through `error`.
  return output_commit(out, error);
}
