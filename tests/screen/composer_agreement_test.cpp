// The Direct3D-class composer on the headless software device draws the scene of
// composer_agreement.h as the software composer does, within one step per channel.
#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "screen/direct3d_composer.h"
#include "tests/screen/composer_agreement.h"

namespace kobu::screen {
namespace {

using testing::kAgreementHeight;
using testing::kAgreementWidth;

TEST(ComposerAgreement, TheDeviceDrawsWhatTheSoftwareComposerDraws) {
  platform::HeadlessPlatform platform;
  platform.windows().register_class(
      {"agree", [&platform](const platform::Message& m) { return platform.windows().default_window_procedure(m); }});
  platform::WindowParams params;
  params.class_name = "agree";
  params.width = kAgreementWidth;
  params.height = kAgreementHeight;
  const platform::WindowHandle window = platform.windows().create_window(params);
  std::unique_ptr<platform::GpuDevice> device =
      platform.gpu()->create_device(window, {kAgreementWidth, kAgreementHeight, true, false});
  ASSERT_NE(device, nullptr);
  Direct3DComposer composer;
  testing::SceneFixture s;  // after the composer: its frames give their textures back to it
  testing::build_agreement_scene(s);

  const std::unique_ptr<gfx::Frame> expected = testing::compose_agreement_software(s);
  composer.compose(s.scene, s.frames, *device, 0, 0);
  testing::expect_pictures_agree(*expected, device->read_back_buffer());
  composer.release_textures(s.frames);
}

}  // namespace
}  // namespace kobu::screen
