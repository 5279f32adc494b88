/*
 * Compiles a vertex and a fragment shader through `compile`, where 0 means failure, and links them
 * into one program that the object owns and deletes with itself.
 */
#include "platform/render/gl_program.h"

#include <vector>

#include "platform/engine/log.h"

namespace kw {

namespace {
GLuint compile(const char* name, GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, so `data()` points at a terminated empty string even when the driver
        // reports no log.
        std::vector<char> text(size_t(length > 1 ? length : 1));
        glGetShaderInfoLog(shader, GLsizei(text.size()), nullptr, text.data());
        Log::error(std::string("shader '") + name + "' (" +
                   (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + ") does not compile: " + text.data());
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GlProgram::build(const char* name, const char* vertexSource, const char* fragmentSource) {
    // Both stages are compiled before either is checked, so one run logs the errors of both.
    GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glLinkProgram(program_);
    // An attached shader is only marked for deletion here; GL frees it when the program goes, so
    // the program is the one thing left to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[1024] = {};
        glGetProgramInfoLog(program_, sizeof text, nullptr, text);
        Log::error(std::string("shader '") + name + "' does not link: " + text);
        glDeleteProgram(program_);
        program_ = 0;
        return false;
    }
    return true;
}

}  // namespace kw
