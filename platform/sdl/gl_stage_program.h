#pragma once
// The shaders that stand for the fixed-function pipeline of the GPU device: pre-transformed
// vertices with pixel centres at integer coordinates, and up to kMaxTextureStages texture
// stages whose results are rounded to 8 bits, as the software device computes them.
#include <array>
#include <cstdint>

#include "platform/gpu_device.h"
#include "platform/sdl/gl_functions.h"

namespace kobu::platform::sdl {

// Vertex attribute locations, matching GpuVertex.
inline constexpr GLuint kPositionAttribute = 0;  // x, y, z, rhw
inline constexpr GLuint kDiffuseAttribute = 1;
inline constexpr GLuint kCoordinate0Attribute = 2;
inline constexpr GLuint kCoordinate1Attribute = 3;

class GlStageProgram {
 public:
  // Compiles and links; false (with the compiler's log on stderr) when that fails.
  bool build(const GlFunctions& gl);
  void destroy(const GlFunctions& gl);
  // Makes the program current with the stages, the texture factor, the coordinate pairs
  // the strip carries and the viewport the positions are relative to.
  void use(const GlFunctions& gl, const std::array<GpuStage, kMaxTextureStages>& stages, std::uint32_t texture_factor,
           std::int32_t coordinate_pairs, const GpuRect& viewport) const;

 private:
  GLuint program_ = 0;
  GLint viewport_ = -1, stage_count_ = -1, colour_ = -1, alpha_ = -1, pair_ = -1, factor_ = -1;
};

}  // namespace kobu::platform::sdl
