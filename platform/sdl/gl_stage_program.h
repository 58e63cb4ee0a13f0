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

// One program for each number of enabled stages, linked the first time a strip needs it: a
// software OpenGL compiles every texture read a shader holds for each state it is drawn
// with, and most strips use one stage.
class GlStageProgram {
 public:
  // Compiles the vertex shader; false (with the compiler's log on stderr) when that fails.
  bool build(const GlFunctions& gl);
  void destroy(const GlFunctions& gl);
  // Makes the program for the enabled stages current with the stages, the texture factor,
  // the coordinate pairs the strip carries and the viewport the positions are relative to;
  // false (with the log on stderr) when that program does not compile.
  bool use(const GlFunctions& gl, const std::array<GpuStage, kMaxTextureStages>& stages, std::uint32_t texture_factor,
           std::int32_t coordinate_pairs, const GpuRect& viewport);

 private:
  struct Linked {
    GLuint program = 0;
    bool failed = false;
    GLint viewport = -1, colour = -1, alpha = -1, pair = -1, factor = -1;
  };
  bool link(const GlFunctions& gl, int stage_count, Linked& linked);
  GLuint vertex_ = 0;
  std::array<Linked, kMaxTextureStages + 1> by_stage_count_{};
};

}  // namespace kobu::platform::sdl
