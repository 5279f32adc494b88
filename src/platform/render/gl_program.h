#pragma once

#include <epoxy/gl.h>

#include <string>

namespace kw {

/// A linked GLSL ES 3.00 program. Compile and link errors go to the log with the shader's name.
class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool build(const char* name, const char* vertexSource, const char* fragmentSource);
    GLuint id() const { return program_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }
    void use() const { glUseProgram(program_); }

  private:
    GLuint program_ = 0;
};

}  // namespace kw
