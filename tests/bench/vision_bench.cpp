// Picture search, side by side in one run: our search, the brute-force
// reference, and OpenCV's masked matchTemplate (TM_SQDIFF: a placement is an
// exact match where the masked squared difference is 0). Same pixels for all
// three; the matches of all three are checked to agree. Single thread each;
// times are the thread's processor time, best of several batches.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <time.h>

#include "tests/vision/scene.h"
#include "tools/pictures/pictures.h"
#include "vision/find.h"

namespace {

using velmora::vision::Find;
using velmora::vision::FindReference;
using velmora::vision::Match;
using velmora::vision::Picture;
using velmora::vision::Region;
using velmora::vision::testing::Screen;

Picture Load(int number) {
  auto p = velmora::vision::LoadBmp(velmora::pictures::ReferenceBmp(number));
  if (!p) std::fprintf(stderr, "picture %d: %s\n", number, p.error.what.c_str());
  return p ? std::move(*p) : Picture{};
}

// Processor time of this thread, in seconds. The benchmark machine may be
// shared; thread time leaves out the time other processes hold the cores.
double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Seconds per call: the best of several batches, each at least ~50 ms long.
double TimePerCall(const std::function<void()>& call, int batches = 5) {
  int reps = 1;
  double best = 1e30;
  for (int b = 0; b < batches; ++b) {
    while (true) {
      const double start = ThreadSeconds();
      for (int i = 0; i < reps; ++i) call();
      const double seconds = ThreadSeconds() - start;
      if (seconds >= 0.05 || reps >= (1 << 20)) {
        best = std::min(best, seconds / reps);
        break;
      }
      reps *= 2;
    }
  }
  return best;
}

// OpenCV: exact placements of each picture, where the masked squared
// difference is 0. OpenCV sums in single precision (and through the Fourier
// transform for large inputs), so "0" means below a rounding allowance of
// 1e-6 of the picture's own energy; that is far below the difference a single
// wrong channel makes for the pictures here.
std::vector<Match> OpenCvExact(const cv::Mat& screenBgr, const std::vector<cv::Mat>& templates,
                               const std::vector<cv::Mat>& masks, const std::vector<double>& allowances,
                               int originX, int originY) {
  std::vector<Match> out;
  cv::Mat result;
  for (size_t i = 0; i < templates.size(); ++i) {
    cv::matchTemplate(screenBgr, templates[i], result, cv::TM_SQDIFF, masks[i]);
    for (int y = 0; y < result.rows; ++y) {
      const float* row = result.ptr<float>(y);
      for (int x = 0; x < result.cols; ++x)
        if (row[x] <= allowances[i]) out.push_back({int(i), originX + x, originY + y});
    }
  }
  return out;
}

struct Case {
  const char* name;
  Screen screen;
  std::vector<Picture> pictures;
  int originX, originY;
};

void Run(const Case& c) {
  const Region region = c.screen.AsRegion(c.originX, c.originY);
  const velmora::vision::Tolerance exact{};
  const double similarity = 0.5;

  cv::Mat bgra(c.screen.height, c.screen.width, CV_8UC4, const_cast<uint8_t*>(c.screen.bgra.data()));
  cv::Mat bgr;
  cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
  std::vector<cv::Mat> templates, masks;
  std::vector<double> allowances;
  for (const Picture& p : c.pictures) {
    cv::Mat t(p.height, p.width, CV_8UC3, const_cast<uint8_t*>(p.bgr.data()));
    cv::Mat m(p.height, p.width, CV_8UC3);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const cv::Vec3b v = t.at<cv::Vec3b>(y, x);
        const uint8_t keep = (v[0] == 255 && v[1] == 0 && v[2] == 255) ? 0 : 1;
        m.at<cv::Vec3b>(y, x) = cv::Vec3b(keep, keep, keep);
      }
    templates.push_back(t.clone());
    masks.push_back(m);
    allowances.push_back(1e-6 * cv::norm(t.mul(m), cv::NORM_L2SQR));
  }

  const std::vector<Match> ours = Find(region, c.pictures, exact, similarity, 0);
  const std::vector<Match> reference = FindReference(region, c.pictures, exact, similarity, 0);
  const std::vector<Match> opencv = OpenCvExact(bgr, templates, masks, allowances, c.originX, c.originY);

  const double tOurs = TimePerCall([&] { Find(region, c.pictures, exact, similarity, 0); });
  const double tReference = TimePerCall([&] { FindReference(region, c.pictures, exact, similarity, 0); }, 1);
  const double tOpenCv = TimePerCall([&] { OpenCvExact(bgr, templates, masks, allowances, c.originX, c.originY); }, 3);

  std::printf("%s (%dx%d, %zu picture%s)\n", c.name, c.screen.width, c.screen.height, c.pictures.size(),
              c.pictures.size() == 1 ? "" : "s");
  std::printf("  matches: ours %zu, reference %zu, OpenCV %zu -> %s\n", ours.size(), reference.size(), opencv.size(),
              ours == reference && ours == opencv ? "agree" : "DISAGREE");
  std::printf("  ours      %10.3f ms\n", tOurs * 1e3);
  std::printf("  reference %10.3f ms   %8.1fx slower than ours\n", tReference * 1e3, tReference / tOurs);
  std::printf("  OpenCV    %10.3f ms   %8.1fx slower than ours\n", tOpenCv * 1e3, tOpenCv / tOurs);
}

// A dance stage: dark purple gradient with sparkles, a row of arrows.
Case ArrowStrip() {
  std::vector<Picture> arrows;
  for (int number : {3, 1, 4, 2}) arrows.push_back(Load(number));
  Screen s(450, 50, 0, 0, 0);
  std::mt19937 rng(7);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint8_t* p = s.at(x, y);
      const bool sparkle = rng() % 50 == 0;
      p[0] = uint8_t(sparkle ? 255 : 60 + y), p[1] = uint8_t(sparkle ? 255 : 10 + y / 2), p[2] = uint8_t(sparkle ? 255 : 30 + x / 10);
    }
  const int row[] = {1, 0, 3, 2, 2, 1, 0, 3, 1, 0};
  int x = 3;
  for (int index : row) {
    s.Draw(arrows[index], x, (50 - arrows[index].height) / 2);
    x += arrows[index].width + 8;
  }
  return {"arrow strip", std::move(s), std::move(arrows), 200, 510};
}

// A desktop: gradient, windows of assorted colours (one in the button's own
// light grey-blue), text-like specks, and the start button somewhere.
Case FullScreen() {
  Screen s(1920, 1080, 0, 0, 0);
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x) {
      uint8_t* p = s.at(x, y);
      p[0] = uint8_t(120 + y / 9), p[1] = uint8_t(80 + x / 16), p[2] = uint8_t(40 + (x + y) / 24);
    }
  std::mt19937 rng(11);
  auto fillRect = [&](int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < std::min(s.height, y0 + h); ++y)
      for (int x = x0; x < std::min(s.width, x0 + w); ++x) {
        uint8_t* p = s.at(x, y);
        p[0] = b, p[1] = g, p[2] = r;
      }
  };
  for (int i = 0; i < 25; ++i)
    fillRect(int(rng() % 1800), int(rng() % 1000), 100 + int(rng() % 500), 60 + int(rng() % 300), uint8_t(rng()),
             uint8_t(rng()), uint8_t(rng()));
  fillRect(300, 600, 700, 300, 214, 226, 242);  // a window in the button's face colours
  fillRect(1300, 100, 400, 300, 255, 255, 255); // a white window
  for (int i = 0; i < 40000; ++i) {  // text
    uint8_t* p = s.at(int(rng() % 1920), int(rng() % 1080));
    p[0] = 96, p[1] = 41, p[2] = 0;
  }
  std::vector<Picture> button{Load(5)};
  s.Draw(button[0], 1203, 777);
  return {"full screen", std::move(s), std::move(button), 0, 0};
}

}  // namespace

int main() {
  cv::setNumThreads(1);
  Run(ArrowStrip());
  Run(FullScreen());
  return 0;
}
