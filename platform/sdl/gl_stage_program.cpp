/*
 * Turns texture stage settings into GL shader programs and their uniforms. The fragment shader
 * text is assembled for a given number of stages, so a program is kept for each count, and all of
 * them share one vertex shader. build must come first; use then picks the program for a strip, has
 * it linked on first need, and sends the stage settings as uniforms on every call. destroy lets go
 * of the lot. All of it acts on the GL context that is current, so the same one must be current
 * each time.
 */
#include "platform/sdl/gl_stage_program.h"

#include <cstdio>
#include <string>
#include <vector>

namespace kobu::platform::sdl {
namespace {

// A pixel centre (x, y) of the device lies at (x + 0.5, y + 0.5) in GL's window space;
// rows are not turned over, so the back buffer holds row 0 of the picture in its row 0 and
// the top-left fill rule of the rasteriser falls on the picture's top and left edges.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 1) in vec4 a_diffuse;
layout(location = 2) in vec2 a_coordinate0;
layout(location = 3) in vec2 a_coordinate1;
uniform vec4 u_viewport;
out vec4 v_diffuse;
out vec2 v_coordinate0;
out vec2 v_coordinate1;
void main() {
  vec2 ndc = (a_position.xy + 0.5 - u_viewport.xy) / u_viewport.zw * 2.0 - 1.0;
  float w = a_position.w > 0.0 ? 1.0 / a_position.w : 1.0;
  gl_Position = vec4(ndc * w, 0.0, w);
  v_diffuse = a_diffuse;
  v_coordinate0 = a_coordinate0;
  v_coordinate1 = a_coordinate1;
}
)";

// Operation and argument codes follow the order of GpuStageOp and GpuStageSource; an
// argument code adds 4 for the alpha replicated.
constexpr const char* kFragmentShaderHead = R"(#version 330 core
in vec4 v_diffuse;
in vec2 v_coordinate0;
in vec2 v_coordinate1;
uniform ivec3 u_colour[8];
uniform ivec3 u_alpha[8];
uniform int u_pair[8];
uniform vec4 u_factor;
uniform sampler2D u_texture0, u_texture1, u_texture2, u_texture3, u_texture4, u_texture5, u_texture6, u_texture7;
out vec4 o_colour;

vec4 eight_bits(vec4 v) { return floor(clamp(v, 0.0, 1.0) * 255.0 + 0.5) / 255.0; }

vec4 argument(int code, vec4 texel, vec4 diffuse, vec4 current) {
  int source = code & 3;
  vec4 v = source == 0 ? texel : source == 1 ? diffuse : source == 2 ? current : u_factor;
  return (code & 4) != 0 ? vec4(v.a) : v;
}

vec4 operate(int op, vec4 a, vec4 b) {
  if (op == 2) return a * b;
  if (op == 3) return min(a * b * 2.0, 1.0);
  if (op == 4) return min(a * b * 4.0, 1.0);
  if (op == 5) return min(a + b, 1.0);
  if (op == 6) return max(a - b, 0.0);
  if (op == 7) return clamp((a + b) * 2.0 - 1.0, 0.0, 1.0);
  return a;
}

vec4 stage(int s, vec4 texel, vec4 diffuse, vec4 current) {
  ivec3 c = u_colour[s];
  ivec3 a = u_alpha[s];
  vec3 colour = operate(c.x, argument(c.y, texel, diffuse, current), argument(c.z, texel, diffuse, current)).rgb;
  float alpha = a.x == 0 ? current.a
                         : operate(a.x, argument(a.y, texel, diffuse, current), argument(a.z, texel, diffuse, current)).a;
  return eight_bits(vec4(colour, alpha));
}

vec2 coordinate(int s) { return u_pair[s] == 0 ? v_coordinate0 : v_coordinate1; }

void main() {
  vec4 diffuse = eight_bits(v_diffuse);
  vec4 current = diffuse;
)";

// Samplers may be picked only by constant indices, so each stage is written out, as many
// as are enabled.
std::string fragment_shader(int stage_count) {
  // The head ends inside main, after current has been set to the vertex colour, so the text is
  // valid GLSL only once the closing lines are added. With no stages the output is the diffuse
  // colour rounded to 8 bits.
  std::string source = kFragmentShaderHead;
  for (int s = 0; s < stage_count; ++s) {
    const std::string n = std::to_string(s);
    // Each line overwrites current, so stage 1 works on what stage 0 produced and the order of the
    // lines is the order of the stages.
    source += "  current = stage(" + n + ", texture(u_texture" + n + ", coordinate(" + n + ")), diffuse, current);\n";
  }
  source += "  o_colour = current;\n}\n";
  return source;
}

// Gives a shader the caller must delete, or 0 after printing the log; a failed shader is already
// deleted here.
GLuint compile(const GlFunctions& gl, GLenum kind, const std::string& source) {
  const GLuint shader = gl.glCreateShader(kind);
  const char* text = source.c_str();
  gl.glShaderSource(shader, 1, &text, nullptr);
  gl.glCompileShader(shader);
  GLint ok = GL_FALSE;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    // Filled with zeros, so the text printed is terminated even if GL writes nothing into it.
    std::vector<char> log(4096);
    gl.glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::fprintf(stderr, "GPU device shader does not compile: %s\n", log.data());
    gl.glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Source 2 with the alpha replicated gives 6; the shader takes 6 & 3 = 2 for the source and finds
// bit 4 set.
GLint argument_code(const GpuStageArg& arg) {
  return static_cast<GLint>(arg.source) + (arg.alpha_replicate ? 4 : 0);
}

}  // namespace

// The shader is kept for every later link, since use may need a new stage count at any time.
bool GlStageProgram::build(const GlFunctions& gl) {
  vertex_ = compile(gl, GL_VERTEX_SHADER, kVertexShader);
  return vertex_ != 0;
}

// Fills `linked` only on success, so after a failure its program stays 0, which use takes as not
// linked. On success the new program is left current.
bool GlStageProgram::link(const GlFunctions& gl, int stage_count, Linked& linked) {
  const GLuint fragment = compile(gl, GL_FRAGMENT_SHADER, fragment_shader(stage_count));
  if (fragment == 0) return false;
  const GLuint program = gl.glCreateProgram();
  gl.glAttachShader(program, vertex_);
  gl.glAttachShader(program, fragment);
  gl.glLinkProgram(program);
  // GL only marks an attached shader for deletion and frees it with the program, so nothing has to
  // remember it. vertex_ is not deleted here because other programs link with it too.
  gl.glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  gl.glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    std::vector<char> log(4096);
    gl.glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    std::fprintf(stderr, "GPU device shaders do not link: %s\n", log.data());
    gl.glDeleteProgram(program);
    return false;
  }
  linked.program = program;
  // A uniform the linker dropped has location -1, and GL ignores values set there. That is the
  // case for the stage arrays when no stage is enabled, so use need not check.
  linked.viewport = gl.glGetUniformLocation(program, "u_viewport");
  linked.colour = gl.glGetUniformLocation(program, "u_colour");
  linked.alpha = gl.glGetUniformLocation(program, "u_alpha");
  linked.pair = gl.glGetUniformLocation(program, "u_pair");
  linked.factor = gl.glGetUniformLocation(program, "u_factor");
  // glUniform1i writes to the current program, so this must come before the loop. Sampler values
  // stay with the program, so setting them once here is enough: stage s reads texture unit s.
  gl.glUseProgram(program);
  for (int s = 0; s < stage_count; ++s)
    gl.glUniform1i(gl.glGetUniformLocation(program, ("u_texture" + std::to_string(s)).c_str()), s);
  return true;
}

// Resetting each entry also clears its failed mark, so after another build every stage count may
// be linked afresh.
void GlStageProgram::destroy(const GlFunctions& gl) {
  for (Linked& linked : by_stage_count_) {
    if (linked.program != 0) gl.glDeleteProgram(linked.program);
    linked = Linked{};
  }
  if (vertex_ != 0) gl.glDeleteShader(vertex_);
  vertex_ = 0;
}

bool GlStageProgram::use(const GlFunctions& gl, const std::array<GpuStage, kMaxTextureStages>& stages,
                         std::uint32_t texture_factor, std::int32_t coordinate_pairs, const GpuRect& viewport) {
  // The first stage with a disabled colour operation ends the chain, whatever follows: modulate,
  // disable, modulate counts as 1. The count runs from 0 to kMaxTextureStages inclusive, hence the
  // one extra entry in by_stage_count_.
  GLint count = 0;
  while (count < kMaxTextureStages && stages[static_cast<std::size_t>(count)].colour.op != GpuStageOp::Disable) ++count;
  Linked& linked = by_stage_count_[static_cast<std::size_t>(count)];
  if (linked.program == 0) {
    // A program that does not compile is not tried again for every strip.
    if (linked.failed || vertex_ == 0 || !link(gl, count, linked)) {
      // Also reached when vertex_ is 0, so calling use before build rules out this stage count
      // until destroy.
      linked.failed = true;
      return false;
    }
  }
  gl.glUseProgram(linked.program);
  // The shader text fixes these arrays at 8 entries and the samplers at 0 to 7, so
  // kMaxTextureStages cannot grow past 8 without changing it.
  std::array<GLint, 3 * kMaxTextureStages> colour{}, alpha{};
  std::array<GLint, kMaxTextureStages> pair{};
  for (std::size_t s = 0; s < stages.size(); ++s) {
    const GpuStage& st = stages[s];
    // Three numbers a stage, read by the shader as one ivec3: operation, first argument, second
    // argument. Stage 1 fills elements 3 to 5.
    colour[3 * s] = static_cast<GLint>(st.colour.op);
    colour[3 * s + 1] = argument_code(st.colour.arg1);
    colour[3 * s + 2] = argument_code(st.colour.arg2);
    // Code 0 here makes the shader pass on the alpha of the stage before, while the colour is
    // still worked out.
    alpha[3 * s] = static_cast<GLint>(st.alpha.op);
    alpha[3 * s + 1] = argument_code(st.alpha.arg1);
    alpha[3 * s + 2] = argument_code(st.alpha.arg2);
    // A stage without a coordinate pair of its own falls back to the first: with one pair, stages
    // 0 and 1 both get 0; with two, stage 1 gets 1 and stage 2 gets 0.
    pair[s] = static_cast<GLint>(s) < coordinate_pairs ? static_cast<GLint>(s) : 0;
  }
  gl.glUniform3iv(linked.colour, kMaxTextureStages, colour.data());
  gl.glUniform3iv(linked.alpha, kMaxTextureStages, alpha.data());
  gl.glUniform1iv(linked.pair, kMaxTextureStages, pair.data());
  // The factor is packed as alpha, red, green, blue from the top byte down: 0x80FF0000 becomes red
  // 1.0, green and blue 0, alpha 128 / 255.
  auto channel = [&](int shift) { return static_cast<float>((texture_factor >> shift) & 0xFF) / 255.0f; };
  gl.glUniform4f(linked.factor, channel(16), channel(8), channel(0), channel(24));
  // Sent as left, top, width, height. The shader divides by the last two, so neither may be 0.
  // With left 0 and width 640, x = 0 becomes 0.5 / 640 * 2 - 1 = -0.9984, the centre of the first
  // column.
  gl.glUniform4f(linked.viewport, static_cast<float>(viewport.left), static_cast<float>(viewport.top),
                 static_cast<float>(viewport.right - viewport.left), static_cast<float>(viewport.bottom - viewport.top));
  return true;
}

}  // namespace kobu::platform::sdl
