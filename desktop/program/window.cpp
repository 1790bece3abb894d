#include "desktop/program/window.h"

#include <gio/gio.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <stb/stb_image.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <GL/gl.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

#include "desktop/app/jobs.h"
#include "desktop/look/fonts.h"
#include "desktop/look/look.h"
#include "desktop/platform/first_frame.h"
#include "desktop/platform/font_texture.h"
#include "desktop/platform/gl_textures.h"
#include "desktop/platform/heap.h"
#include "desktop/program/input_queue.h"
#include "desktop/views/frame.h"

namespace tamsel {

// --- Icon ---------------------------------------------------------------------------

std::optional<RasterImage> decode_png(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  RasterImage image;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.pixels.assign(pixels, pixels + std::size_t{image.width} * image.height * 4);
  stbi_image_free(pixels);
  return image;
}

// --- System theme -----------------------------------------------------------------

namespace {

// The session bus address from the environment, or the per-user socket when it
// exists. Never starts a bus of its own.
std::optional<std::string> session_bus_address() {
  if (const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != '\0') {
    return std::string(address);
  }
  if (const char* runtime = g_getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    const std::string socket = std::string(runtime) + "/bus";
    struct stat st;
    if (stat(socket.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + socket;
  }
  return std::nullopt;
}

// The uint32 inside nested variants, if that is what the value holds.
std::optional<guint32> unwrap_uint32(GVariant* value) {
  GVariant* v = g_variant_ref(value);
  while (g_variant_is_of_type(v, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(v);
    g_variant_unref(v);
    v = inner;
  }
  std::optional<guint32> out;
  if (g_variant_is_of_type(v, G_VARIANT_TYPE_UINT32)) out = g_variant_get_uint32(v);
  g_variant_unref(v);
  return out;
}

}  // namespace

bool system_prefers_dark() {
  const std::optional<std::string> address = session_bus_address();
  if (!address) return false;
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address->c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 500, nullptr, &error);
  bool dark = false;
  if (reply != nullptr) {
    GVariant* value = g_variant_get_child_value(reply, 0);
    // 1 prefers dark, 2 prefers light, 0 states no preference.
    dark = unwrap_uint32(value) == 1u;
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return dark;
}

// --- Keys ---------------------------------------------------------------------------

namespace {

// Tab never reaches the toolkit: Tab and Shift+Tab (held, they repeat) walk
// the window's tab order, and with Ctrl or Alt the key does nothing, so the
// toolkit's switcher of windows never opens.
KeyRoute route_tab(int action, int mods) {
  if (action == GLFW_RELEASE || (mods & (GLFW_MOD_CONTROL | GLFW_MOD_ALT)) != 0) return KeyRoute::Swallowed;
  return (mods & GLFW_MOD_SHIFT) != 0 ? KeyRoute::TabBack : KeyRoute::Tab;
}

}  // namespace

KeyRoute route_key(int key, int action, int mods) {
  if (key == GLFW_KEY_TAB) return route_tab(action, mods);
  if ((mods & GLFW_MOD_CONTROL) == 0 || action == GLFW_RELEASE) return KeyRoute::Toolkit;
  const bool enter = key == GLFW_KEY_ENTER || key == GLFW_KEY_KP_ENTER;
  if (key != GLFW_KEY_K && !enter) return KeyRoute::Toolkit;
  // Only presses count: a key held down starts one action.
  if (action != GLFW_PRESS) return KeyRoute::Swallowed;
  return enter ? KeyRoute::CtrlEnter : KeyRoute::CtrlK;
}

// --- Window -------------------------------------------------------------------------

namespace {

// The last error GLFW reported, in its display form.
std::string& last_glfw_error() {
  static std::string* error = new std::string();
  return *error;
}

void record_glfw_error(int, const char* description) {
  last_glfw_error() = description != nullptr ? description : "unknown error";
}

// Shared with repaint handles that job threads hold: a request before the
// window is open or after it has gone does nothing (the first frame drains
// whatever arrived before it).
struct WakeState {
  std::mutex mutex;
  bool window_alive = false;
  std::atomic<bool> woken{true};
};

struct WindowUserData {
  WakeState* wake = nullptr;
  InputQueue input;  // handed to Dear ImGui a frame at a time
};

WindowUserData* user_data(GLFWwindow* window) {
  return static_cast<WindowUserData*>(glfwGetWindowUserPointer(window));
}

void wake(GLFWwindow* window) { user_data(window)->wake->woken = true; }

// Keys, characters and buttons wait in the input queue for the frames that
// take them; Ctrl+K, Ctrl+Enter and Tab reach no widget (the queue counts
// them for the frame loop).
void on_key(GLFWwindow* window, int key, int, int action, int mods) {
  wake(window);
  user_data(window)->input.key(key, action, mods);
}

void on_char(GLFWwindow* window, unsigned int c) {
  wake(window);
  user_data(window)->input.character(c);
}

void on_mouse_button(GLFWwindow* window, int button, int action, int) {
  wake(window);
  double x = 0.0;
  double y = 0.0;
  glfwGetCursorPos(window, &x, &y);
  user_data(window)->input.button(button, action, ImVec2(static_cast<float>(x), static_cast<float>(y)));
}

void on_scroll(GLFWwindow* window, double x, double y) {
  wake(window);
  ImGui_ImplGlfw_ScrollCallback(window, x, y);
}

void on_focus(GLFWwindow* window, int focused) {
  wake(window);
  ImGui_ImplGlfw_WindowFocusCallback(window, focused);
}

void on_cursor_enter(GLFWwindow* window, int entered) {
  wake(window);
  ImGui_ImplGlfw_CursorEnterCallback(window, entered);
}

void on_cursor_pos(GLFWwindow* window, double, double) { wake(window); }
void on_size(GLFWwindow* window, int, int) { wake(window); }
void on_refresh(GLFWwindow* window) { wake(window); }

// --- Content scale ------------------------------------------------------------------

// Pixels per point of the screen (the primary monitor's content scale as the
// desktop sets it): the window, its fonts and everything drawn grow by it.
// Set once before the window opens. Values far outside any screen's count
// as 1.
float g_content_scale = 1.0f;
// Window coordinates per point, known once the window is open: the content
// scale where window coordinates are pixels (X11), 1 where the system
// already counts them in points and scales the framebuffer itself.
float g_unit_scale = 1.0f;

float monitor_content_scale() {
  GLFWmonitor* monitor = glfwGetPrimaryMonitor();
  if (monitor == nullptr) return 1.0f;
  float x = 1.0f;
  float y = 1.0f;
  glfwGetMonitorContentScale(monitor, &x, &y);
  return x >= 0.5f && x <= 4.0f ? x : 1.0f;
}

int scaled(int points) { return static_cast<int>(static_cast<float>(points) * g_unit_scale + 0.5f); }

float window_unit_scale(GLFWwindow* window) {
  int width = 0;
  int height = 0;
  int fb_width = 0;
  int fb_height = 0;
  glfwGetWindowSize(window, &width, &height);
  glfwGetFramebufferSize(window, &fb_width, &fb_height);
  const float pixels_per_unit = width > 0 && fb_width > 0 ? static_cast<float>(fb_width) / width : 1.0f;
  const float units = g_content_scale / pixels_per_unit;
  return units >= 0.5f && units <= 4.0f ? units : 1.0f;
}

// The frame is laid out in points: the toolkit's display is the window's
// coordinates divided by their scale, the renderer multiplies back, and the
// pointer is read in points.
void apply_content_scale(ImGuiIO& io) {
  if (g_unit_scale == 1.0f) return;
  io.DisplaySize = ImVec2(io.DisplaySize.x / g_unit_scale, io.DisplaySize.y / g_unit_scale);
  io.DisplayFramebufferScale =
      ImVec2(io.DisplayFramebufferScale.x * g_unit_scale, io.DisplayFramebufferScale.y * g_unit_scale);
  if (ImGui::IsMousePosValid(&io.MousePos)) {
    io.MousePos = ImVec2(io.MousePos.x / g_unit_scale, io.MousePos.y / g_unit_scale);
  }
}

GLFWwindow* create_gl_window(const WindowSettings& settings, const char** glsl_version) {
  struct Attempt {
    int major, minor;
    bool core;
    const char* glsl;
  };
  const Attempt attempts[] = {{3, 3, true, "#version 330 core"}, {3, 0, false, "#version 130"}};
  for (const Attempt& a : attempts) {
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, a.major);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, a.minor);
    if (a.core) {
      glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
      glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    glfwWindowHintString(GLFW_X11_CLASS_NAME, settings.app_id.c_str());
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, settings.app_id.c_str());
    // Sized in points: grown by the content scale where window coordinates
    // are pixels.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    GLFWwindow* window = glfwCreateWindow(settings.width, settings.height, settings.title.c_str(), nullptr, nullptr);
    if (window != nullptr) {
      *glsl_version = a.glsl;
      return window;
    }
  }
  return nullptr;
}

// Nothing is stored between runs, not even by the OpenGL driver: its shader
// caches on disk are switched off unless the user asks otherwise.
void disable_shader_caches() {
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
  setenv("MESA_GLSL_CACHE_DISABLE", "true", 0);
  setenv("__GL_SHADER_DISK_CACHE", "0", 0);
}

void set_window_icon(GLFWwindow* window, const RasterImage& image) {
  GLFWimage icon;
  icon.width = static_cast<int>(image.width);
  icon.height = static_cast<int>(image.height);
  icon.pixels = const_cast<unsigned char*>(image.pixels.data());
  glfwSetWindowIcon(window, 1, &icon);
}

// The repaint handle that job threads hold: wakes the event loop while the
// window lives, does nothing afterwards.
RepaintHandle make_repaint_handle(const std::shared_ptr<WakeState>& wake_state) {
  return RepaintHandle([wake_state] {
    std::lock_guard<std::mutex> lock(wake_state->mutex);
    if (!wake_state->window_alive) return;
    wake_state->woken = true;
    glfwPostEmptyEvent();
  });
}

void install_callbacks(GLFWwindow* window) {
  glfwSetKeyCallback(window, &on_key);
  glfwSetCharCallback(window, &on_char);
  glfwSetMouseButtonCallback(window, &on_mouse_button);
  glfwSetScrollCallback(window, &on_scroll);
  glfwSetWindowFocusCallback(window, &on_focus);
  glfwSetCursorEnterCallback(window, &on_cursor_enter);
  glfwSetCursorPosCallback(window, &on_cursor_pos);
  glfwSetFramebufferSizeCallback(window, &on_size);
  glfwSetWindowRefreshCallback(window, &on_refresh);
}

// The Dear ImGui context, with an atlas that bakes fonts on first use. It
// needs no window: the backends are attached once the window exists.
ImGuiContext* create_imgui_context() {
  IMGUI_CHECKVERSION();
  ImGuiContext* imgui = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  // Nothing is stored between runs: no settings file, no log file.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  // The caret is drawn by the views in the theme's width and colour and
  // blinks there; the toolkit's own shows steadily underneath.
  io.ConfigInputTextCursorBlink = false;
  bake_fonts_on_first_use(*io.Fonts);
  return imgui;
}

// Dear ImGui's GLFW and OpenGL backends; the window's callbacks pass events
// on to them.
void attach_imgui_backends(GLFWwindow* window, const char* glsl_version) {
  ImGui_ImplGlfw_InitForOpenGL(window, false);
  install_callbacks(window);
  ImGui_ImplOpenGL3_Init(glsl_version);
}

// --- Preparation ----------------------------------------------------------------------

// What can be made before the window exists, made on a thread of its own
// while this thread opens the window and its OpenGL context (which is most
// of the start-up): the icon's pixels, the system's theme, the Dear ImGui
// context, the App, and the fonts of the first frame baked. The window's
// thread reads the results after joining the thread.
struct Preparation {
  Preparation(const WindowSettings& window, const std::function<App(GuiContext&)>& make_app, GuiContext& context)
      : settings(window), create(make_app), gui(context) {}

  const WindowSettings& settings;
  const std::function<App(GuiContext&)>& create;
  GuiContext& gui;
  std::optional<RasterImage> icon;
  ImGuiContext* imgui = nullptr;
  std::optional<App> app;
  std::exception_ptr error;
};

// Lays the first frame out once without showing it, with the display taken
// to be the size asked for, and bakes the fonts it asks for; the atlas's
// pixels are made ready for upload. The frame loop still bakes whatever the
// window's first frame asks for besides (for a window of another size).
void bake_first_frame_fonts(App& app, GuiContext& gui, const WindowSettings& settings) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(settings.width), static_cast<float>(settings.height));
  io.DeltaTime = 1.0f / 60.0f;
  // Keyboard navigation needs Space mapped; the GLFW backend maps every key.
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  ImGui::NewFrame();
  lay_out_frame(app, gui);
  ImGui::EndFrame();
  bake_requested_fonts(*io.Fonts);
  unsigned char* pixels = nullptr;
  io.Fonts->GetTexDataAsAlpha8(&pixels, nullptr, nullptr);
}

void prepare(Preparation& prep) {
  try {
    prep.icon = decode_png(prep.settings.icon_png);
    prep.gui.system_dark = system_prefers_dark();
    prep.imgui = create_imgui_context();
    prep.app.emplace(prep.create(prep.gui));
    bake_first_frame_fonts(*prep.app, prep.gui, prep.settings);
  } catch (...) {
    // The window's thread rethrows it: a defect in the built-in data stops
    // the program with its message, as it would on that thread.
    prep.error = std::current_exception();
  }
}

void* preparation_main(void* arg) {
  prepare(*static_cast<Preparation*>(arg));
  return nullptr;
}

// The preparation's thread (the job threads' stack size), joined at the
// latest when this goes. When no thread can be made, the preparation runs at
// once on the calling thread.
class PreparationThread {
 public:
  explicit PreparationThread(Preparation& prep) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) == 0) {
      running_ = pthread_attr_setstacksize(&attr, kJobStackBytes) == 0 &&
                 pthread_create(&thread_, &attr, &preparation_main, &prep) == 0;
      pthread_attr_destroy(&attr);
    }
    if (!running_) prepare(prep);
  }
  ~PreparationThread() { join(); }
  PreparationThread(const PreparationThread&) = delete;
  PreparationThread& operator=(const PreparationThread&) = delete;

  void join() {
    if (running_) pthread_join(thread_, nullptr);
    running_ = false;
  }

 private:
  pthread_t thread_{};
  bool running_ = false;
};

// Drops what the preparation made when the window does not come.
void discard(Preparation& prep) {
  prep.app.reset();
  if (prep.imgui != nullptr) ImGui::DestroyContext(prep.imgui);
  prep.imgui = nullptr;
}

// Waits for the next event, or polls while the layout settles, or wakes when
// the last frame asked for another (the caret's blink, a tooltip's delay, a
// spinner).
void wait_for_events(int settle_frames) {
  const double wanted = frame_wanted_within();
  if (settle_frames > 0) {
    glfwPollEvents();
  } else if (wanted >= 0.0) {
    glfwWaitEventsTimeout(std::max(wanted, 0.005));
  } else {
    glfwWaitEvents();
  }
}

// One frame's widgets. A frame that asks for fonts not baked yet is not
// shown: the fonts are baked and the frame is laid out again, so that every
// frame on screen uses the fonts it asked for.
void build_frame(App& app, GuiContext& gui, const InputQueue& input, FontTexture& font_texture) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (int pass = 0;; ++pass) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    input.apply_mouse(ImGui::GetIO());
    apply_content_scale(ImGui::GetIO());
    ImGui::NewFrame();
    update_frame(app, gui);
    // Fonts asked for while the first batch was baked come in the next frame.
    if (pass == 2 || !fonts_requested(atlas)) break;
    ImGui::EndFrame();
    bake_requested_fonts(atlas);
    font_texture.upload(atlas);
  }
}

void draw_frame(GLFWwindow* window, App& app, GuiContext& gui, FontTexture& font_texture) {
  InputQueue& input = user_data(window)->input;
  input.deliver(ImGui::GetIO(), gui);
  build_frame(app, gui, input, font_texture);
  ImGui::Render();
  int fb_width = 0;
  int fb_height = 0;
  glfwGetFramebufferSize(window, &fb_width, &fb_height);
  glViewport(0, 0, fb_width, fb_height);
  glClearColor(kClearColour[0], kClearColour[1], kClearColour[2], kClearColour[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  // The frame's draw data is rendered: textures released during it can go.
  if (gui.textures != nullptr) gui.textures->delete_released();
  glfwSwapBuffers(window);
}

// Whether the environment variable is set to a text that is not empty.
bool env_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// For the start-up benchmark only: with TAMSEL_EXIT_AFTER_FIRST_FRAME set,
// the process ends as soon as its first frame is presented, after writing
// "first-frame <wall clock in ns> <resident KiB>" to stdout.
bool exit_after_first_frame() { return env_set("TAMSEL_EXIT_AFTER_FIRST_FRAME"); }

// For the window tests only (a build with the tests): with TAMSEL_FRAME_LOG
// set, the line "frame" goes to stdout after each presented frame, so that a
// test waits for the frames an input brings rather than for a time.
bool log_frames() {
#ifdef TAMSEL_WINDOW_TEST_HOOKS
  return env_set("TAMSEL_FRAME_LOG");
#else
  return false;
#endif
}

// The frame loop, until the window is closed. The App (its textures and the
// receiving end of the job channel) goes while the drawing context is still
// current. The warm-up starts once the first frame is on screen.
void run_frames(GLFWwindow* window, App app, GuiContext& gui, WakeState& wake_state, FontTexture& font_texture) {
  const bool exit_early = exit_after_first_frame();
  const bool frame_log = log_frames();
  bool first_frame = true;
  int settle_frames = 0;
  while (glfwWindowShouldClose(window) == GLFW_FALSE) {
    wait_for_events(settle_frames);
    // After an event, a few frames let Dear ImGui settle its layout and
    // hover state.
    if (wake_state.woken.exchange(false)) settle_frames = 3;
    if (settle_frames > 0) --settle_frames;
    draw_frame(window, app, gui, font_texture);
    if (frame_log) {
      std::fputs("frame\n", stdout);
      std::fflush(stdout);
    }
    // Input that the frame did not take goes to the next ones.
    if (!user_data(window)->input.empty()) settle_frames = std::max(settle_frames, 1);
    if (first_frame) {
      if (exit_early) {
        glFinish();
        report_first_frame_and_exit();
      }
      start_warm_up();
      first_frame = false;
    }
    // Fonts still asked for are baked in a frame of their own.
    if (fonts_requested(*ImGui::GetIO().Fonts)) settle_frames = std::max(settle_frames, 1);
  }
}

// Everything goes at once, so that no repaint request meets a window that
// is half gone.
void close_window(GLFWwindow* window, ImGuiContext* imgui, WakeState& wake_state) {
  std::lock_guard<std::mutex> lock(wake_state.mutex);
  wake_state.window_alive = false;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext(imgui);
  glfwDestroyWindow(window);
  glfwTerminate();
}

}  // namespace

std::optional<std::string> run_window(const WindowSettings& settings, const std::function<App(GuiContext&)>& create) {
  // Before the preparation's thread starts: it reads the environment and
  // allocates.
  disable_shader_caches();
  share_one_heap_between_threads();
  auto wake_state = std::make_shared<WakeState>();
  GuiContext gui;
  gui.repaint = make_repaint_handle(wake_state);
  glfwSetErrorCallback(&record_glfw_error);
  const bool glfw_ready = glfwInit() == GLFW_TRUE;
  // Known before the preparation bakes the first frame's fonts.
  g_content_scale = glfw_ready ? monitor_content_scale() : 1.0f;
  set_font_pixel_scale(g_content_scale);
  Preparation prep(settings, create, gui);
  PreparationThread preparation(prep);

  const char* glsl_version = nullptr;
  GLFWwindow* window = glfw_ready ? create_gl_window(settings, &glsl_version) : nullptr;
  if (window == nullptr) {
    std::string error = last_glfw_error();
    glfwTerminate();
    preparation.join();
    discard(prep);
    return error;
  }
  g_unit_scale = window_unit_scale(window);
  glfwSetWindowSizeLimits(window, scaled(settings.min_width), scaled(settings.min_height), GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  preparation.join();
  if (prep.error) {
    discard(prep);
    glfwDestroyWindow(window);
    glfwTerminate();
    std::rethrow_exception(prep.error);
  }
  if (prep.icon) set_window_icon(window, *prep.icon);
  {
    std::lock_guard<std::mutex> lock(wake_state->mutex);
    wake_state->window_alive = true;
  }
  WindowUserData data{.wake = wake_state.get(), .input = {}};
  glfwSetWindowUserPointer(window, &data);
  attach_imgui_backends(window, glsl_version);
  ImGuiContext* imgui = prep.imgui;
  {
    FontTexture font_texture;
    font_texture.upload(*ImGui::GetIO().Fonts);
    GlTextureStore textures;
    gui.textures = &textures;
    App app = std::move(*prep.app);
    prep.app.reset();
    run_frames(window, std::move(app), gui, *wake_state, font_texture);
    // The App has gone; its textures are deleted while the context is current.
    textures.delete_released();
    gui.textures = nullptr;
  }
  close_window(window, imgui, *wake_state);
  return std::nullopt;
}

}  // namespace tamsel
