// The mode windows' background picture, as the generator writes it, under the
// labels and controls the window descriptions place on it: every label's text
// colour stands out from every pixel of its box (WCAG 2 contrast ratio of at
// least 4.5), and nothing is drawn under a label or a control: no edge
// between neighbouring pixels there. The boxes are
// taken two pixels wider on each side, which is as far as the smooth
// scaling at a higher DPI reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb_image.h>

#include "tools/builder/forms.h"

namespace velmora {
namespace {

constexpr int kMargin = 2;
constexpr double kMinContrast = 4.5;
constexpr int kCalmStep = 10;  // largest step between neighbouring pixels on a plain or graded area (JPEG noise)

struct Rgb {
  int r, g, b;
};

struct Decoded {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

double Luminance(Rgb c) {
  auto linear = [](int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WindowPicturesTest : public testing::Test {
 protected:
  // Per test, not per suite: a failure here must fail the test, not skip it.
  void SetUp() override {
    std::filesystem::create_directories(WORK_FOLDER);
    const std::string work = WORK_FOLDER;
    ASSERT_EQ(std::system((std::string(UIPICS_TOOL) + " " + work).c_str()), 0);
    ASSERT_EQ(std::system((std::string(ICON_TOOL) + " " + work + "/window.ico").c_str()), 0);
    std::vector<builder::FormSource> sources;
    for (const char* name : {"shared.form", "home.form", "cafe.form"}) {
      const auto path = std::filesystem::path(FORMS_FOLDER) / name;
      sources.push_back({path.string(), ReadFile(path)});
    }
    auto parsed = builder::ParseForms(sources, {FORMS_FOLDER, work}, [](const std::string&) { return 0u; });
    ASSERT_TRUE(parsed) << parsed.error.what;
    form_ = std::make_unique<form::Form>(std::move(*parsed));
  }

  static Decoded Decode(const std::vector<uint8_t>& file) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* rgb = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width, &height, &channels, 3);
    Decoded out;
    if (rgb == nullptr) return out;
    out.width = width;
    out.height = height;
    for (int i = 0; i < width * height; ++i) out.pixels.push_back({rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]});
    stbi_image_free(rgb);
    return out;
  }

  std::unique_ptr<form::Form> form_;
};

TEST_F(WindowPicturesTest, LabelsStandOutAndNothingIsDrawnUnderControls) {
  struct Case {
    const char* window;
    uint32_t windowId, backgroundId;
  } cases[] = {{"HomeWindow", 0x52010030, 0x1601CC61}, {"CafeWindow", 0x5203984C, 0x160398C3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    const form::Window* window = form_->WindowById(c.windowId);
    ASSERT_NE(window, nullptr);
    const form::Unit* background = window->FindUnit(c.backgroundId);
    ASSERT_NE(background, nullptr);
    auto box = form::ReadPictureBox(background->properties);
    ASSERT_TRUE(box.value.has_value());
    const Decoded picture = Decode(box->picture);
    ASSERT_EQ(picture.width, 361);
    ASSERT_EQ(picture.height, 272);

    int labels = 0, controls = 0;
    for (const form::Unit& unit : window->units) {
      if (unit.parent != c.backgroundId) continue;
      SCOPED_TRACE(unit.name);
      // The part of the box (with the margin) that the picture covers; the
      // picture is drawn from the picture box's origin.
      const int left = std::max(0, unit.left - kMargin), top = std::max(0, unit.top - kMargin);
      const int right = std::min(picture.width, unit.left + unit.width + kMargin);
      const int bottom = std::min(picture.height, unit.top + unit.height + kMargin);
      ASSERT_LT(left, right);
      ASSERT_LT(top, bottom);
      ++controls;

      // Calm: a gradient may pass under a control, but no edge of a drawing.
      int steepest = 0;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          const Rgb p = picture.at(x, y);
          for (const Rgb q : {x + 1 < right ? picture.at(x + 1, y) : p, y + 1 < bottom ? picture.at(x, y + 1) : p}) {
            steepest = std::max({steepest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
          }
        }
      }
      EXPECT_LE(steepest, kCalmStep) << "decoration under the control's box " << left << "," << top << " - "
                                     << right << "," << bottom;

      if (unit.type != form::kTransparentLabel) continue;
      ++labels;
      auto label = form::ReadTransparentLabel(unit.properties);
      ASSERT_TRUE(label.value.has_value());
      const Rgb text{static_cast<int>(label->textColour & 0xFF), static_cast<int>((label->textColour >> 8) & 0xFF),
                     static_cast<int>((label->textColour >> 16) & 0xFF)};
      double worst = 21;
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) worst = std::min(worst, Contrast(text, picture.at(x, y)));
      }
      EXPECT_GE(worst, kMinContrast) << "text colour " << text.r << "," << text.g << "," << text.b;
    }
    EXPECT_EQ(labels, 7);  // the F10, delay, two radio captions, F11, F3 and title labels
    EXPECT_GE(controls, 14);
  }
}

}  // namespace
}  // namespace velmora
