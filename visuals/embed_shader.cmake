# Turns the shader text (IN) into a C++ source (OUT) that defines it as a raw string literal.
# Run as: cmake -DIN=shader.glsl -DOUT=shader_text.cpp -P embed_shader.cmake
file(READ "${IN}" text)
string(FIND "${text}" ")glsl\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${IN} contains the raw-string delimiter )glsl\"")
endif()
file(WRITE "${OUT}.tmp"
  "// Generated from shader.glsl at build time; edit that file instead.\n"
  "extern const char shader_text[];\n"
  "const char shader_text[] = R\"glsl(${text})glsl\";\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
