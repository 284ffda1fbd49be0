// The movie kit's video decoder on libavcodec.
#include "movie_decoder.h"

#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
}

namespace vdk::movie {
namespace {

// libavcodec logs every damaged packet on standard error; the kit counts failures itself.
void QuietMovieDecoderLogs() {
  // The log level is global to libavutil, so this also quiets other users of the library in the
  // process.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// Gives an empty view for a missing plane, or for a line size that is not positive and so has no
// unsigned stride. The view borrows the frame's buffer.
PlaneView View(const AVFrame* frame, int index, uint32_t width, uint32_t rows) {
  if (frame->data[index] == nullptr || frame->linesize[index] <= 0) return {};
  return {frame->data[index], static_cast<uint32_t>(frame->linesize[index]), width, rows};
}

}  // namespace

struct VideoDecoder::State {
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  MovieInfo info;  // sizes and alpha only

  // Also runs on a half-built State when Create returns early; the three free functions accept
  // pointers that are still null.
  ~State() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
  }
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here, where State is complete, as the unique_ptr needs to delete it.
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Create(const MovieInfo& info) {
  QuietMovieDecoderLogs();
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_BINKVIDEO);
  if (codec == nullptr) return nullptr;
  auto state = std::make_unique<State>();
  state->info.width = info.width;
  state->info.height = info.height;
  state->info.chroma_width = info.chroma_width;
  state->info.chroma_height = info.chroma_height;
  state->info.video_flags = info.video_flags;
  state->codec = avcodec_alloc_context3(codec);
  state->packet = av_packet_alloc();
  state->frame = av_frame_alloc();
  if (state->codec == nullptr || state->packet == nullptr || state->frame == nullptr) {
    return nullptr;
  }
  AVCodecContext* c = state->codec;
  // The tag, sizes and extra data must be in place before avcodec_open2, because the decoder reads
  // them while it opens. The tag's top byte tells it the revision.
  c->codec_tag = info.codec_tag();
  c->width = static_cast<int>(info.width);
  c->height = static_cast<int>(info.height);
  // The decoder reads the video flags word, little-endian, from its extra data.
  c->extradata = static_cast<uint8_t*>(av_mallocz(4 + AV_INPUT_BUFFER_PADDING_SIZE));
  // The context owns the buffer and releases it with libavutil's allocator, so it has to come from
  // the av_malloc family.
  if (c->extradata == nullptr) return nullptr;
  for (int i = 0; i < 4; ++i)
    c->extradata[i] = static_cast<uint8_t>(info.video_flags >> (8 * i));
  // The padding is not counted in the size.
  c->extradata_size = 4;
  if (avcodec_open2(c, codec, nullptr) < 0) return nullptr;
  return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

// Turns one packet into one picture. The planes in out point into the decoder's frame and last
// until the next Decode or the decoder's destruction.
bool VideoDecoder::Decode(std::span<const uint8_t> packet, DecodedPicture& out) {
  State& s = *state_;
  // libavcodec takes an empty packet as the end of the stream and would refuse later ones. The
  // upper bound keeps size plus padding within an int.
  if (packet.empty() ||
      packet.size() > static_cast<size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE)) {
    return false;
  }
  // A packet of our own, with libavcodec's zeroed padding after the bytes.
  av_packet_unref(s.packet);
  if (av_new_packet(s.packet, static_cast<int>(packet.size())) < 0) return false;
  std::memcpy(s.packet->data, packet.data(), packet.size());
  // Releases the previous picture, so its views end here even if this packet then fails.
  av_frame_unref(s.frame);
  // A packet that yields no picture at once counts as a failure too.
  if (avcodec_send_packet(s.codec, s.packet) < 0 || avcodec_receive_frame(s.codec, s.frame) < 0) {
    // A refused packet can leave the decoder refusing the next ones: start it afresh.
    avcodec_flush_buffers(s.codec);
    return false;
  }
  const AVFrame* f = s.frame;
  const bool alpha = s.info.has_alpha();
  const int expected = alpha ? AV_PIX_FMT_YUVA420P : AV_PIX_FMT_YUV420P;
  // The views take their sizes from the movie header, so a frame of another size or format must
  // not reach them: rows could be read past its planes.
  if (f->format != expected || f->width != static_cast<int>(s.info.width) ||
      f->height != static_cast<int>(s.info.height)) {
    return false;
  }
  out.y = View(f, 0, s.info.width, s.info.height);
  out.cb = View(f, 1, s.info.chroma_width, s.info.chroma_height);
  out.cr = View(f, 2, s.info.chroma_width, s.info.chroma_height);
  out.a = alpha ? View(f, 3, s.info.width, s.info.height) : PlaneView{};
  return out.y.data != nullptr && out.cb.data != nullptr && out.cr.data != nullptr &&
         (!alpha || out.a.data != nullptr);
}

// Drops what the decoder remembers of earlier packets, for when the next one does not follow the
// last. The frame held in State is not released, so views of the last picture stay valid.
void VideoDecoder::Restart() {
  avcodec_flush_buffers(state_->codec);
}

}  // namespace vdk::movie
