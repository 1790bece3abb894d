# Formulas on the application's font registry: links the registry's source
# alone rather than the whole application.
set(TEST_DEPS tamsel_math tamsel_desktop_deps tamsel_data ov_base)
target_sources(${TEST_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/desktop/look/fonts.cpp)
