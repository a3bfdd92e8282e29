/*
 * Compiles a vertex and a fragment shader, links them into one program and caches its uniform
 * locations. build() has to succeed before the program is used; a failure is logged under the
 * given name and returned as false. A GL context must be current throughout, destruction included.
 */
#include "engine/render/private/GlProgram.h"

#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

GLuint compile(const std::string& name, GLenum type, const char* body, const std::string& defines) {
  bool es = !epoxy_is_desktop_gl();
  std::string src =
      es ? "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n" : "#version 330 core\n";
  // #version must precede all other code, so the defines go after the header, yet before the body
  // that may test them.
  src += defines;
  src += body;
  GLuint s = glCreateShader(type);
  const char* p = src.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The extra zeroed byte keeps the log a valid string even when GL reports length 0.
    std::vector<char> log(std::size_t(len) + 1);
    glGetShaderInfoLog(s, len, nullptr, log.data());
    logError("render: shader \"", name, "\" (", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
             ") does not compile: ", log.data());
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const std::string& name, const char* vertex, const char* fragment, const std::string& defines) {
  GLuint vs = compile(name, GL_VERTEX_SHADER, vertex, defines);
  GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragment, defines);
  // Tested only after both stages have compiled, so one call logs the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // GL only marks an attached shader for deletion; it is freed along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048];
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    logError("render: program \"", name, "\" does not link: ", log);
    return false;
  }
  return true;
}

GLint GlProgram::at(const char* u) {
  if (auto a = byAddress_.find(u); a != byAddress_.end()) return a->second;
  auto it = locations_.find(u);
  GLint loc = it != locations_.end() ? it->second : glGetUniformLocation(id_, u);
  // The -1 of an absent uniform is cached too, which saves asking GL again.
  locations_[u] = loc;
  byAddress_[u] = loc;
  return loc;
}

}  // namespace engine
