// A linked GLSL program with cached uniform locations. Sources are written in
// the GLSL ES 3.0 subset; the version line is added here (desktop 3.3 core or
// ES 3.0), so the same text runs on a phone port. Owned by the renderer.
#pragma once
#include <string>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace engine {

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;
  // False (with the compiler's log line) when it does not build.
  bool build(const std::string& name, const char* vertex, const char* fragment) {
    return build(name, vertex, fragment, "");
  }
  // With `#define` lines put before both sources: one text, several variants.
  bool build(const std::string& name, const char* vertex, const char* fragment, const std::string& defines);
  bool built() const { return id_ != 0; }
  void use() const { glUseProgram(id_); }
  GLint at(const char* uniform);
  void set(const char* u, float v) { glUniform1f(at(u), v); }
  void set(const char* u, int v) { glUniform1i(at(u), v); }
  void set(const char* u, glm::vec2 v) { glUniform2f(at(u), v.x, v.y); }
  void set(const char* u, glm::vec3 v) { glUniform3f(at(u), v.x, v.y, v.z); }
  void set(const char* u, glm::vec4 v) { glUniform4f(at(u), v.x, v.y, v.z, v.w); }
  void set(const char* u, const glm::mat3& m) { glUniformMatrix3fv(at(u), 1, GL_FALSE, &m[0][0]); }
  void set(const char* u, const glm::mat4& m) { glUniformMatrix4fv(at(u), 1, GL_FALSE, &m[0][0]); }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> locations_;
  // Uniform names are string literals: looked up by address first, so a draw sets a dozen
  // uniforms without building a string for each.
  std::unordered_map<const char*, GLint> byAddress_;
};

}  // namespace engine
