/*
 * Builds a table of function pointers out of one macro list that pairs a pointer type with a
 * function name. GlFunctions expands the list into its members, all null until load fills them in.
 * GlContext holds one table by value, makes its context current, calls load, and gives up the
 * whole context when load returns false. After that the table is handed out as a const reference,
 * and the device calls GL through it. The context a table was loaded from has to be current
 * whenever a pointer in it is called.
 */
#pragma once
// The OpenGL 3.3 core entry points the GPU device uses, loaded through SDL from the current
// context (SDL loads the GL library itself, so nothing links against it).
#include <SDL_opengl.h>

namespace kobu::platform::sdl {

// OpenGL 1.1 functions have prototypes in SDL's header and no pointer types; the types of
// the later ones come from its extension header.
#define KOBU_GL_FUNCTIONS(X)                                            \
  X(decltype(&::glGetString), glGetString)                              \
  X(decltype(&::glGetIntegerv), glGetIntegerv)                          \
  X(decltype(&::glGetError), glGetError)                                \
  X(decltype(&::glEnable), glEnable)                                    \
  X(decltype(&::glDisable), glDisable)                                  \
  X(decltype(&::glViewport), glViewport)                                \
  X(decltype(&::glScissor), glScissor)                                  \
  X(decltype(&::glClearColor), glClearColor)                            \
  X(decltype(&::glClear), glClear)                                      \
  X(decltype(&::glBlendFunc), glBlendFunc)                              \
  X(decltype(&::glPixelStorei), glPixelStorei)                          \
  X(decltype(&::glReadPixels), glReadPixels)                            \
  X(decltype(&::glGenTextures), glGenTextures)                          \
  X(decltype(&::glDeleteTextures), glDeleteTextures)                    \
  X(decltype(&::glBindTexture), glBindTexture)                          \
  X(decltype(&::glTexImage2D), glTexImage2D)                            \
  X(decltype(&::glTexSubImage2D), glTexSubImage2D)                      \
  X(decltype(&::glTexParameteri), glTexParameteri)                      \
  X(decltype(&::glDrawArrays), glDrawArrays)                            \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                            \
  X(PFNGLGENSAMPLERSPROC, glGenSamplers)                                \
  X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                          \
  X(PFNGLBINDSAMPLERPROC, glBindSampler)                                \
  X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                    \
  X(PFNGLSAMPLERPARAMETERFVPROC, glSamplerParameterfv)                  \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                        \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)                  \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                        \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)          \
  X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers)                      \
  X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers)                \
  X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer)                      \
  X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)                \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer)        \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)              \
  X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer)                        \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                        \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)                  \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                        \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                                  \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                            \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                                  \
  X(PFNGLBUFFERDATAPROC, glBufferData)                                  \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)                \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)        \
  X(PFNGLCREATESHADERPROC, glCreateShader)                              \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                              \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                            \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                                \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                      \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                              \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                            \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                              \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                                \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                              \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                    \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                            \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                                  \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)                  \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                    \
  X(PFNGLUNIFORM1IVPROC, glUniform1iv)                                  \
  X(PFNGLUNIFORM3IVPROC, glUniform3iv)                                  \
  X(PFNGLUNIFORM4FPROC, glUniform4f)

// The members carry the GL names, so a call reads gl.glClear(...) while it goes through the
// pointer. The list writes decltype(&::glClear) with the leading colons to name the global
// prototype and not the member being declared; decltype does not evaluate its operand, so this
// needs nothing from the GL library at link time. One table belongs to one context, since some
// platforms give different addresses for different contexts.
struct GlFunctions {
// X(PFNGLUSEPROGRAMPROC, glUseProgram) becomes the member PFNGLUSEPROGRAMPROC glUseProgram =
// nullptr. This helper is undefined again straight after use, but KOBU_GL_FUNCTIONS stays defined,
// so other code can walk the same list with a macro of its own and keep in step with the members.
#define KOBU_GL_MEMBER(type, name) type name = nullptr;
  // No semicolon follows because each expanded member brings its own. The reset status pointer is
  // declared apart from the list because it may stay null; GlContext::lost tests it before calling
  // and reports no loss without it.
  KOBU_GL_FUNCTIONS(KOBU_GL_MEMBER)
#undef KOBU_GL_MEMBER
  // Present from OpenGL 4.5 or its robustness extensions; null without them.
  PFNGLGETGRAPHICSRESETSTATUSPROC glGetGraphicsResetStatus = nullptr;

  // Loads the entry points of the current context; false when one is missing.
  bool load();
};

}  // namespace kobu::platform::sdl
