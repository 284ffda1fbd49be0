// 3D audio: speaker-layout handles and output matrices by an equal-power pan law (x3daudio.h).
#include "vdkruntime/audio/x3daudio.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>

#include "vdkruntime/logging.h"

namespace vdk::audio {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kQuarterTurn = kPi / 2;
// Below this distance (in the record's units) an emitter counts as sitting on the listener.
constexpr double kOnListener = 1e-6;

struct Vec {
  double x = 0, y = 0, z = 0;
};
// Each component passes through float before widening, so all later arithmetic runs in double on
// the record's single-precision values.
Vec Read(const X3DVectorRecord& r) {
  return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.z)};
}
Vec operator-(Vec a, Vec b) {
  return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(double s, Vec a) {
  return {s * a.x, s * a.y, s * a.z};
}
double Dot(Vec a, Vec b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
// The operand order decides the sign: with top (0, 1, 0) and front (0, 0, 1), Cross(top, front)
// gives (1, 0, 0), the right-hand side that MakeFrame needs. Swapping the operands would mirror
// left and right.
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec a) {
  return std::sqrt(Dot(a, a));
}
bool Finite(Vec a) {
  return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}
// Empty when the vector has no usable direction: a length under 1e-12, or one that is infinite or
// NaN because a component is. Callers have to test the result before using it.
std::optional<Vec> Unit(Vec a) {
  const double length = Length(a);
  if (!std::isfinite(length) || length < 1e-12) return std::nullopt;
  return (1.0 / length) * a;
}

// A frame of front and right directions in the horizontal plane of an orientation.
struct Frame {
  // Both are unit vectors at right angles to each other, so dot products with them are plain
  // coordinates in that plane.
  Vec front, right;
};
// The top vector serves only to find right and is not kept. Empty when either vector has no
// direction or the two are parallel, since their cross product is then zero.
std::optional<Frame> MakeFrame(const X3DVectorRecord& front, const X3DVectorRecord& top) {
  const auto f = Unit(Read(front));
  const auto t = Unit(Read(top));
  if (!f || !t) return std::nullopt;
  // Normalised again because top and front need not be perpendicular, and the product of two unit
  // vectors is shorter than one when they are not.
  const auto r = Unit(Cross(*t, *f));
  if (!r) return std::nullopt;
  return Frame{*f, *r};
}

// Azimuth of a direction, clockwise from the frame's front, in [0, 2 pi).
double Azimuth(const Frame& frame, Vec direction) {
  // The right component is the sine side and the front component the cosine side, so a source
  // directly to the right gives pi / 2. One directly to the left gives -pi / 2, which the next
  // step turns into 3 pi / 2. Height along the frame's top drops out; a source straight overhead
  // yields 0, the front.
  double a = std::atan2(Dot(direction, frame.right), Dot(direction, frame.front));
  if (a < 0) a += 2 * kPi;
  return a;
}

// Positioned speakers (the LFE has no direction) and their azimuths in degrees.
struct SpeakerDirection {
  uint32_t bit;
  double degrees;
};
// Entries must stay in rising order of azimuth: Panner copies them in this order, and Pan's search
// for neighbouring speakers relies on it.
constexpr std::array<SpeakerDirection, 8> kDirections{{{kSpeakerFrontCenter, 0},
                                                       {kSpeakerFrontRight, 30},
                                                       {kSpeakerSideRight, 90},
                                                       {kSpeakerBackRight, 110},
                                                       {kSpeakerBackCenter, 180},
                                                       {kSpeakerBackLeft, 250},
                                                       {kSpeakerSideLeft, 270},
                                                       {kSpeakerFrontLeft, 330}}};
// Side speakers count as behind here, so a layout that has one pans around the full circle instead
// of between left and right only.
constexpr uint32_t kBehind = kSpeakerBackLeft | kSpeakerBackRight | kSpeakerBackCenter |
                             kSpeakerSideLeft | kSpeakerSideRight;

// Output channel of a speaker bit: its rank among the mask's set bits.
uint32_t OutputIndex(uint32_t mask, uint32_t bit) {
  // The bit must be a single set bit. With mask 0x3F and bit 0x8, the bits below are 0x7, three of
  // them set, so the channel is 3.
  return static_cast<uint32_t>(std::popcount(mask & (bit - 1)));
}

class Panner {
 public:
  // Keeps just the speakers present in the mask, with their output channel and azimuth in radians,
  // still sorted. A low-frequency bit adds no entry, yet it does shift the output index of the
  // speakers ranked above it.
  explicit Panner(uint32_t mask) : mask_(mask) {
    for (const SpeakerDirection& d : kDirections) {
      if (mask & d.bit) {
        speakers_[count_++] = {OutputIndex(mask, d.bit), d.degrees * kPi / 180.0};
      }
    }
    // With front left and right but nothing beside or behind, the circle has no speakers to carry
    // a rear source, so Pan uses the left-right position alone.
    lateral_ = (mask & kBehind) == 0 && (mask & kSpeakerFrontLeft) && (mask & kSpeakerFrontRight);
  }

  uint32_t positioned() const { return count_; }

  // Adds gain x the speakers' gains for a source at the azimuth into column (one float per
  // output channel, the stride apart).
  void Pan(double azimuth, double gain, float* column, uint32_t stride) const {
    // A mask holding no positioned speaker leaves the column as it was.
    if (count_ == 0) return;
    if (count_ == 1) {
      column[speakers_[0].output * stride] += static_cast<float>(gain);
      return;
    }
    if (lateral_) {
      // Maps the sine of the azimuth to 0 for full left and 1 for full right. Straight ahead gives
      // 0.5 and cos = sin = 0.707 on both sides, and so does straight behind. The squares of the
      // two gains add up to the gain squared at every position.
      const double p = (1.0 + std::sin(azimuth)) / 2.0;
      column[OutputIndex(mask_, kSpeakerFrontLeft) * stride] +=
          static_cast<float>(gain * std::cos(p * kQuarterTurn));
      column[OutputIndex(mask_, kSpeakerFrontRight) * stride] +=
          static_cast<float>(gain * std::sin(p * kQuarterTurn));
      return;
    }
    // Between the neighbouring speakers of the circle (sorted by azimuth; the last pair wraps).
    uint32_t low = count_ - 1;
    // low starts at the last speaker, so an azimuth below the first one falls into the wrapping
    // pair. With speakers at 30, 110, 250 and 330 degrees and a source at 10, none qualifies and
    // the pair is 330 and 30.
    for (uint32_t i = 0; i < count_; ++i) {
      if (speakers_[i].azimuth <= azimuth) low = i;
    }
    const uint32_t high = (low + 1) % count_;
    double span = speakers_[high].azimuth - speakers_[low].azimuth;
    double offset = azimuth - speakers_[low].azimuth;
    // Only the wrapping pair needs this turn. In that example span is 30 - 330 + 360 = 60 and
    // offset is 10 - 330 + 360 = 40, so t is 0.667 and the gains are 0.5 at 330 degrees and 0.866
    // at 30.
    if (span <= 0) span += 2 * kPi;
    if (offset < 0) offset += 2 * kPi;
    const double t = std::clamp(offset / span, 0.0, 1.0);
    column[speakers_[low].output * stride] += static_cast<float>(gain * std::cos(t * kQuarterTurn));
    column[speakers_[high].output * stride] +=
        static_cast<float>(gain * std::sin(t * kQuarterTurn));
  }

  // The same gain power on every positioned speaker.
  void Spread(double gain, float* column, uint32_t stride) const {
    if (count_ == 0) return;
    // Dividing by the square root keeps the summed power: four speakers at gain 1 get 0.5 each,
    // and 4 x 0.25 is 1.
    const double each = gain / std::sqrt(static_cast<double>(count_));
    for (uint32_t i = 0; i < count_; ++i) {
      column[speakers_[i].output * stride] += static_cast<float>(each);
    }
  }

 private:
  struct Speaker {
    uint32_t output;
    double azimuth;
  };
  uint32_t mask_;
  std::array<Speaker, kDirections.size()> speakers_{};
  uint32_t count_ = 0;
  bool lateral_ = false;
};

// Level of a curve at a normalised distance: linear between points, the end levels beyond them.
// Empty when the curve is malformed (no points, too many, distances not rising, not finite).
std::optional<double> CurveLevel(GuestPtr<X3DCurveRecord> curve, double distance) {
  const uint32_t count = curve->point_count;
  const GuestPtr<X3DCurvePointRecord> points = curve->points;
  // The count is checked before any point is read, which bounds the loop below.
  if (count == 0 || count > kMaxCurvePoints || !points) return std::nullopt;
  double previous_distance = 0, previous_level = 0;
  std::optional<double> level;
  for (uint32_t i = 0; i < count; ++i) {
    const double d = static_cast<float>(points[static_cast<int32_t>(i)].distance);
    const double l = static_cast<float>(points[static_cast<int32_t>(i)].level);
    // Equal distances are allowed and make a step: with points (5, 1) and (5, 0), a distance of
    // exactly 5 takes the first level, 1, and anything beyond starts from 0.
    if (!std::isfinite(d) || !std::isfinite(l) || (i > 0 && d < previous_distance)) {
      return std::nullopt;
    }
    // The loop runs on after the level is found, so a bad later point still rejects the curve
    // whatever the distance asked for.
    if (!level) {
      if (distance <= d) {
        // At or before the first point its level holds as it is. Between points (0, 1) and (10,
        // 0), a distance of 2.5 gives 1 + (0 - 1) x 2.5 / 10 = 0.75.
        level = i == 0 || d == previous_distance
                    ? l
                    : previous_level + (l - previous_level) * (distance - previous_distance) /
                                           (d - previous_distance);
      }
    }
    previous_distance = d;
    previous_level = l;
  }
  return level ? *level : previous_level;
}

// Returns nothing, so X3DAudioCalculate can refuse in a single return statement. The exchange lets
// one thread through once for the whole process, whichever reason comes first.
void Refuse(const char* why) {
  static std::atomic<bool> logged{false};
  if (!logged.exchange(true)) {
    static const LogCategoryId log = RegisterLogCategory("audio");
    VDK_LOG_WARN(log, "3D audio calculation refused: {} (further refusals are not logged)", why);
  }
}

}  // namespace

int32_t X3DAudioInitialize(uint32_t speaker_mask, float speed_of_sound,
                           GuestPtr<X3DHandleRecord> handle) {
  if (!handle) return kResultInvalidArg;
  X3DHandleRecord& h = *handle;
  // Cleared before the arguments are checked, so a refused call does not leave an earlier set-up
  // in the handle.
  h.speaker_mask = 0;
  h.speed_of_sound = 0.0f;
  h.output_channels = 0;
  h.tag = 0;
  const uint32_t mask = speaker_mask & ((1u << kMaxOutputChannels) - 1);
  // Comparing with the original mask rejects bits above the supported channels instead of dropping
  // them silently.
  if (mask == 0 || mask != speaker_mask || !std::isfinite(speed_of_sound) ||
      !(speed_of_sound > 0.0f)) {
    return kResultInvalidArg;
  }
  h.speaker_mask = mask;
  h.speed_of_sound = speed_of_sound;
  h.output_channels = static_cast<uint32_t>(std::popcount(mask));
  h.tag = kX3DHandleTag;
  return kResultOk;
}

// Every refusal comes before the first write to the settings or the matrix, so a refused call
// leaves the caller's previous results as they were. New checks belong ahead of those writes too.
void X3DAudioCalculate(GuestPtr<X3DHandleRecord> handle, GuestPtr<X3DListenerRecord> listener,
                       GuestPtr<X3DEmitterRecord> emitter, uint32_t flags,
                       GuestPtr<X3DDspSettingsRecord> settings) {
  if (!handle || !listener || !emitter || !settings) return Refuse("a null record");
  const X3DHandleRecord& h = *handle;
  if (h.tag != kX3DHandleTag) return Refuse("the handle is not initialised");
  const uint32_t mask = h.speaker_mask;
  const uint32_t outputs = h.output_channels;
  const X3DEmitterRecord& e = *emitter;
  const X3DListenerRecord& l = *listener;
  X3DDspSettingsRecord& dsp = *settings;
  const uint32_t sources = e.channel_count;
  // These limits keep sources x outputs within the local matrix and in agreement with the caller's
  // one. The output count is compared with the mask again because the handle is a record in guest
  // memory.
  if (sources == 0 || sources > kMaxSourceChannels || dsp.source_channels != sources ||
      dsp.output_channels != outputs || outputs != static_cast<uint32_t>(std::popcount(mask))) {
    return Refuse("channel counts do not match");
  }
  const auto listener_frame = MakeFrame(l.orient_front, l.orient_top);
  if (!listener_frame) return Refuse("listener orientation is not usable");
  const Vec listener_position = Read(l.position);
  const Vec emitter_position = Read(e.position);
  if (!Finite(listener_position) || !Finite(emitter_position)) {
    return Refuse("a position is not finite");
  }
  const Vec offset = emitter_position - listener_position;
  const double distance = Length(offset);
  const double scaler = static_cast<float>(e.curve_distance_scaler);
  if (!std::isfinite(scaler) || !(scaler > 0)) return Refuse("curve distance scaler");
  const double normalised = distance / scaler;

  if (flags & kCalculateMatrix) {
    const GuestPtr<be_f32> matrix = dsp.matrix;
    if (!matrix) return Refuse("no matrix");
    std::optional<double> level = 1.0;
    if (const GuestPtr<X3DCurveRecord> curve = e.volume_curve) {
      level = CurveLevel(curve, normalised);
    } else if (normalised > 1.0) {
      // Without a curve the level is 1 up to one scaler's distance and falls off inversely after
      // it: at distance 40 with scaler 10, normalised is 4 and the level 0.25.
      level = 1.0 / normalised;
    }
    std::optional<double> lfe_level = level;
    if (const GuestPtr<X3DCurveRecord> curve = e.lfe_curve)
      lfe_level = CurveLevel(curve, normalised);
    // A malformed low-frequency curve refuses the calculation even when no redirect was requested.
    if (!level || !lfe_level) return Refuse("malformed curve");

    const GuestPtr<be_f32> azimuths = e.channel_azimuths;
    if (sources > 1 && !azimuths) return Refuse("no channel azimuths");
    // Unlike the listener's, an unusable emitter orientation is no refusal: channels then lose
    // their own positions and pan from the emitter's centre.
    const std::optional<Frame> emitter_frame = MakeFrame(e.orient_front, e.orient_top);
    const double radius = static_cast<float>(e.channel_radius);
    if (sources > 1 && std::isinf(radius)) return Refuse("channel radius is not finite");

    // Filled locally, since a bad channel azimuth can still refuse halfway through the loop. It
    // must start at zero because Pan and Spread add to it.
    std::array<float, kMaxSourceChannels * kMaxOutputChannels> m{};
    const Panner panner(mask);
    for (uint32_t c = 0; c < sources; ++c) {
      float* column = m.data() + c;  // element [output x sources + c]
      if (sources == 1) {
        if (distance < kOnListener) {
          panner.Spread(*level, column, sources);
        } else {
          panner.Pan(Azimuth(*listener_frame, offset), *level, column, sources);
        }
        continue;
      }
      const double channel_azimuth = static_cast<float>(azimuths[static_cast<int32_t>(c)]);
      if (!std::isfinite(channel_azimuth)) return Refuse("channel azimuth is not finite");
      if (radius > 0 && emitter_frame) {
        // The channel sits on a circle of the given radius around the emitter.
        const Vec around = std::sin(channel_azimuth) * emitter_frame->right +
                           std::cos(channel_azimuth) * emitter_frame->front;
        // Moves the channel's direction only; the level still comes from the distance to the
        // emitter's centre, the same for all channels.
        const Vec to_channel = offset + radius * around;
        if (Length(to_channel) < kOnListener) {
          panner.Spread(*level, column, sources);
        } else {
          panner.Pan(Azimuth(*listener_frame, to_channel), *level, column, sources);
        }
      } else if (distance < kOnListener) {
        // fmod keeps the sign of its operand, so a negative azimuth needs one more turn to land in
        // Pan's range.
        double a = std::fmod(channel_azimuth, 2 * kPi);
        if (a < 0) a += 2 * kPi;
        panner.Pan(a, *level, column, sources);
      } else {
        panner.Pan(Azimuth(*listener_frame, offset), *level, column, sources);
      }
    }
    if ((flags & kCalculateRedirectToLfe) && (mask & kSpeakerLowFrequency)) {
      const uint32_t lfe = OutputIndex(mask, kSpeakerLowFrequency);
      for (uint32_t c = 0; c < sources; ++c)
        m[lfe * sources + c] = static_cast<float>(*lfe_level);
    }
    for (uint32_t i = 0; i < sources * outputs; ++i)
      matrix[static_cast<int32_t>(i)] = m[i];
  }

  // Direction from the emitter to the listener, for the angle and the Doppler components.
  const auto toward_listener = Unit(-1.0 * offset);
  // Distance and angle are written whatever the flags say.
  dsp.emitter_to_listener_distance = static_cast<float>(distance);
  double angle = 0;
  if (const auto f = Unit(Read(e.orient_front)); f && toward_listener) {
    // Rounding can push the dot product of two unit vectors just past 1, for which acos gives NaN.
    // An emitter facing the listener gets 0, one facing away gets pi. The angle stays 0 when there
    // is no direction.
    angle = std::acos(std::clamp(Dot(*f, *toward_listener), -1.0, 1.0));
  }
  dsp.emitter_to_listener_angle = static_cast<float>(angle);

  if (flags & kCalculateDoppler) {
    const double c = static_cast<float>(h.speed_of_sound);
    const double scale = static_cast<float>(e.doppler_scaler);
    double listener_component = 0, emitter_component = 0;
    if (toward_listener) {
      const Vec lv = Read(l.velocity);
      const Vec ev = Read(e.velocity);
      if (Finite(lv) && Finite(ev)) {
        // Positive means moving along the line from emitter to listener: a listener going away, or
        // an emitter coming closer.
        listener_component = Dot(lv, *toward_listener);
        emitter_component = Dot(ev, *toward_listener);
      }
    }
    // Neither side may reach the speed of sound; the factor stays finite and not negative.
    const double limit = 0.99 * c;
    // The cap keeps the divisor at 0.01 c or more. With c = 343, scale 1 and an emitter
    // approaching at 34.3, the factor is 343 / 308.7 = 1.11; a listener receding at that speed
    // gives 308.7 / 343 = 0.9.
    const double listener_shift = std::min(scale * listener_component, limit);
    const double emitter_shift = std::min(scale * emitter_component, limit);
    const double factor =
        std::isfinite(scale) ? std::max(0.0, (c - listener_shift) / (c - emitter_shift)) : 1.0;
    dsp.doppler_factor = static_cast<float>(std::isfinite(factor) ? factor : 1.0);
    // The components are stored without the Doppler scale or the cap.
    dsp.listener_velocity_component = static_cast<float>(listener_component);
    dsp.emitter_velocity_component = static_cast<float>(emitter_component);
  }
}

}  // namespace vdk::audio
