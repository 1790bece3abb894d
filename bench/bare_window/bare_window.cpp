// The floor of the window's start-up: a bare GLFW window of the same size
// with an OpenGL 3 context, one cleared frame presented, and nothing else.
// With --textured the frame also draws one quad from a texture through a
// shader and blending, as a toolkit draws its text: what the driver costs
// before any window can show a word (on software OpenGL, compiling the
// shader for that first draw). Started by bench_startup beside
// tamsel-brellan, it reports as the program does with
// TAMSEL_EXIT_AFTER_FIRST_FRAME: "first-frame <wall clock in ns> <resident
// KiB>" on standard output, then it ends.
#define GLFW_INCLUDE_NONE
#define GL_GLEXT_PROTOTYPES
#include <GLFW/glfw3.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "desktop/platform/first_frame.h"

namespace {

// As the program's window asks for it: 3.3 core first, then 3.0.
GLFWwindow* open_window() {
  const int versions[][2] = {{3, 3}, {3, 0}};
  for (const auto& v : versions) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, v[0]);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, v[1]);
    if (v[1] == 3) {
      glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
      glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    if (GLFWwindow* window = glfwCreateWindow(1320, 860, "Bare window", nullptr, nullptr)) return window;
  }
  return nullptr;
}

constexpr const char* kVertexShader = R"(#version 330 core
layout (location = 0) in vec2 position;
layout (location = 1) in vec2 uv;
layout (location = 2) in vec4 colour;
out vec2 frag_uv;
out vec4 frag_colour;
void main() {
  frag_uv = uv;
  frag_colour = colour;
  gl_Position = vec4(position, 0.0, 1.0);
})";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec2 frag_uv;
in vec4 frag_colour;
uniform sampler2D atlas;
layout (location = 0) out vec4 out_colour;
void main() { out_colour = frag_colour * texture(atlas, frag_uv.st); })";

GLuint compiled(GLenum kind, const char* text) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// One quad of a 256 x 256 texture, blended over the cleared frame.
void draw_textured_quad() {
  const GLuint program = glCreateProgram();
  glAttachShader(program, compiled(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(program, compiled(GL_FRAGMENT_SHADER, kFragmentShader));
  glLinkProgram(program);
  std::vector<unsigned char> texels(256 * 256 * 4, 200);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  const float vertices[] = {
      // x, y, u, v, r, g, b, a
      -0.5f, -0.5f, 0, 0, 1, 1, 1, 1, 0.5f, -0.5f, 1, 0, 1, 1, 1, 1,
      0.5f,  0.5f,  1, 1, 1, 1, 1, 1, -0.5f, 0.5f, 0, 1, 1, 1, 1, 1,
  };
  const unsigned short indices[] = {0, 1, 2, 0, 2, 3};
  GLuint vao = 0, buffers[2] = {};
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
  const GLsizei stride = 8 * sizeof(float);
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glUseProgram(program);
  glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  const bool textured = argc > 1 && std::string(argv[1]) == "--textured";
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);  // as the program does
  setenv("MESA_GLSL_CACHE_DISABLE", "true", 0);
  if (glfwInit() != GLFW_TRUE) return 1;
  GLFWwindow* window = open_window();
  if (window == nullptr) return 1;
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);
  glfwPollEvents();
  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(0.95f, 0.95f, 0.97f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  if (textured) draw_textured_quad();
  glfwSwapBuffers(window);
  glFinish();
  tamsel::report_first_frame_and_exit();
}
