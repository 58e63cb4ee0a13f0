#pragma once
// The Direct3D-class composer: draws every sprite of the display list as a textured quad
// into the device's back buffer (the whole screen, every time), uploading frames into their
// textures when they changed. Runs on the main thread inside the transfer step, between the
// device's clear and its presentation.
//
// Frames keep the textures it makes; it is their texture releaser, so it must outlive the
// frame table's frames (or have released their textures) and the device must outlive the
// textures.
#include <cstdint>

#include "gfx/frame.h"
#include "gfx/frame_table.h"
#include "platform/gpu_device.h"
#include "screen/scene.h"

namespace kobu::screen {

class Direct3DComposer final : public gfx::TextureReleaser {
 public:
  // Clears the back buffer to opaque black and draws the display list; (centre_x,
  // centre_y) moves every sprite, as the screen sits centred in a larger full-screen mode.
  void compose(Scene& scene, gfx::FrameTable& frames, platform::GpuDevice& device, std::int32_t centre_x,
               std::int32_t centre_y);
  // Before a device reset: every frame's texture goes, and every frame is uploaded anew.
  void release_textures(gfx::FrameTable& frames);
  void release_texture(gfx::Texture* texture) override;
};

}  // namespace kobu::screen
