#pragma once
// The renderer's GLSL programs and the helpers that build them. GL headers stay inside
// engine/window/.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace rl::gl {

// Vertex attribute slots the meshes and the instance buffer bind to.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kModel = 3 /* 3..6 */, kColour = 7 };

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

// Compiles and links; throws std::runtime_error with the driver's log when it cannot.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& what);

}  // namespace rl::gl
