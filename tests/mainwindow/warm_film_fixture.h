#pragma once
// A film as Folder to Film and Save write it: Scale 0.01 and Offset 0 in every frame, so that each
// frame's record holds 0 and 655.35 degrees (raw 0 and raw 65535), while the pixels span only 20.0 to
// 92.5 degrees over the film. Frame k (from 0) runs from 20.0 + 0.25 k to 80.25 + 0.25 k degrees, its
// coolest and its warmest pixel at places that move from frame to frame.

#include "thermogram/tdtv.h"

#include <QString>

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace calidarix::test {

inline constexpr int kWarmFilmFrames = 50;
inline constexpr int kWarmFilmWidth = 16;
inline constexpr int kWarmFilmHeight = 12;

// The lowest and highest raw value of frame k.
inline std::uint16_t WarmFilmLowRaw(int k) {
  return static_cast<std::uint16_t>(2000 + 25 * k);
}
inline std::uint16_t WarmFilmHighRaw(int k) {
  return static_cast<std::uint16_t>(8025 + 25 * k);
}

inline void WriteWarmFilm(const QString &path) {
  TDTV t;
  t.ResetHeader();
  t.FHeader.Width = kWarmFilmWidth;
  t.FHeader.Height = kWarmFilmHeight;
  t.FHeader.Scale = 0.01f;
  t.FHeader.Offset = 0.0f;
  t.FHeader.FrameInterval = 1.0f;
  const int pixels = kWarmFilmWidth * kWarmFilmHeight;
  for (int k = 0; k < kWarmFilmFrames; ++k) {
    const int low = WarmFilmLowRaw(k);
    const int high = WarmFilmHighRaw(k);
    t.FRaw.assign(static_cast<std::size_t>(pixels), 0);
    // Every other pixel lies strictly between the frame's two ends.
    for (int i = 0; i < pixels; ++i)
      t.FRaw[static_cast<std::size_t>(i)] =
          static_cast<std::uint16_t>(low + 1 + (i * 37 + k * 11) % (high - low - 1));
    const int coolest = (k * 7) % pixels;
    const int warmest = (k * 13 + 5) % pixels == coolest ? (coolest + 1) % pixels : (k * 13 + 5) % pixels;
    t.FRaw[static_cast<std::size_t>(coolest)] = static_cast<std::uint16_t>(low);
    t.FRaw[static_cast<std::size_t>(warmest)] = static_cast<std::uint16_t>(high);
    t.FCameraTemp = 25.0;
    ASSERT_TRUE(k == 0 ? t.StartFilm(path) : t.AppendFilmFrame(path));
  }
}

} // namespace calidarix::test
