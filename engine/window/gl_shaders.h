#pragma once
// The renderer's GLSL programs, the helpers that build them, and texture uploads. GL headers
// stay inside engine/window/.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>
#include <string>

namespace rl::gl {

// Vertex attribute slots the meshes and the instance buffer bind to.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kModel = 3 /* 3..6 */, kColour = 7, kJoints = 8, kWeights = 9 };

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

// Compiles and links; throws std::runtime_error with the driver's log when it cannot.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& what);

// A square RGBA texture (straight alpha) with mipmaps and smooth filtering; `repeat` tiles it,
// otherwise its edges clamp so a transparent rim does not wrap round.
GLuint uploadTexture(int size, const std::uint8_t* rgba, bool repeat);

}  // namespace rl::gl
