// libjpeg compression of an RGB image into a memory buffer. libjpeg reports failures by calling
// an error routine that must not return; it jumps back here, and the failure becomes an exception
// once no libjpeg frame is left on the stack.
#include "reports/JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "platform/Exception.h"

namespace {

struct TJpegError {
  jpeg_error_mgr Manager;
  std::jmp_buf Return;
  char Message[JMSG_LENGTH_MAX];
};

void JumpOnError(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->Message);
  std::longjmp(error->Return, 1);
}

// Everything libjpeg touches lives here, so that the jump back skips no destructor.
struct TCompression {
  jpeg_compress_struct Info;
  TJpegError Error;
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
};

// Returns false with Error.Message set when libjpeg failed.
bool Compress(TCompression& job, const QImage& rgb, int quality) {
  std::vector<JSAMPLE> row(std::size_t(rgb.width()) * 3);
  job.Info.err = jpeg_std_error(&job.Error.Manager);
  job.Error.Manager.error_exit = JumpOnError;
  if (setjmp(job.Error.Return)) return false;
  jpeg_create_compress(&job.Info);
  jpeg_mem_dest(&job.Info, &job.Buffer, &job.Size);
  job.Info.image_width = JDIMENSION(rgb.width());
  job.Info.image_height = JDIMENSION(rgb.height());
  job.Info.input_components = 3;
  job.Info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&job.Info);
  jpeg_set_quality(&job.Info, quality, TRUE);
  jpeg_start_compress(&job.Info, TRUE);
  while (job.Info.next_scanline < job.Info.image_height) {
    const uchar* line = rgb.constScanLine(int(job.Info.next_scanline));
    for (int x = 0; x < rgb.width(); ++x) {
      row[3 * x] = line[3 * x];
      row[3 * x + 1] = line[3 * x + 1];
      row[3 * x + 2] = line[3 * x + 2];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&job.Info, rows, 1);
  }
  jpeg_finish_compress(&job.Info);
  return true;
}

}  // namespace

std::string EncodeJpeg(const QImage& image, int quality) {
  if (image.isNull()) throw Exception("Cannot make a JPEG picture of an empty image");
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  TCompression job{};
  const bool done = Compress(job, rgb, quality);
  std::string bytes;
  if (done && job.Buffer) bytes.assign(reinterpret_cast<const char*>(job.Buffer), job.Size);
  jpeg_destroy_compress(&job.Info);
  std::free(job.Buffer);
  if (!done) throw Exception(std::string("JPEG picture failed: ") + job.Error.Message);
  return bytes;
}
