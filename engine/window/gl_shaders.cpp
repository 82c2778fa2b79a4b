/*
 * Holds the GLSL for lit meshes, the sun's depth map and the sky, and the calls that turn source
 * and pixels into GL objects. buildProgram compiles its two stages through compile, links them,
 * and on failure releases what it made before throwing with the driver's log. The lit and shadow
 * vertex shaders must pose and place a vertex by the same sums, or shadows would part from their
 * meshes: skinning happens first, in the object's space, and the instance's model matrix is
 * applied after it. The functions need a current GL context.
 */
#include "engine/window/gl_shaders.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace rl::gl {

// GLSL 3.30 here; an OpenGL ES 3 build swaps the first line for "#version 300 es" and a
// precision line, nothing else.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;
layout(location = 7) in vec4 aColour;
layout(location = 8) in vec4 aJoints;   // a skinned mesh's four bones
layout(location = 9) in vec4 aWeights;  // and their weights
uniform mat4 uViewProjection;
uniform int uSkinned;
uniform mat4 uBones[48];  // the rig's palette: bind pose to pose now, in the object's space
out vec3 vWorld;
out vec3 vNormal;
out vec3 vObject;      // position in the object's space, at its real size
out vec3 vObjectNormal;
out vec2 vUv;
out vec4 vColour;
void main() {
    vec3 position = aPosition;
    vec3 normal = aNormal;
    if (uSkinned != 0) {
        mat4 skin = aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)] +
                    aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)];
        position = (skin * vec4(aPosition, 1.0)).xyz;
        normal = mat3(skin) * aNormal;
    }
    vec4 world = aModel * vec4(position, 1.0);
    vWorld = world.xyz;
    vNormal = transpose(inverse(mat3(aModel))) * normal;
    vec3 scale = vec3(length(aModel[0].xyz), length(aModel[1].xyz), length(aModel[2].xyz));
    vObject = position * scale;
    vObjectNormal = normal / max(scale, vec3(1e-6));
    vUv = aUv;
    vColour = aColour;
    gl_Position = uViewProjection * world;
}
)";

// Colour is texture times instance colour, then light, then fog. With uTile above 0 the axis
// weights are the normal's fourth powers scaled to sum to 1, so a 45 degree slope takes half from
// each of two axes. Shadow bias grows from 0.0015 facing the sun to 0.0045 edge on, and points
// outside the shadow map count as lit. Point lights fade by the square of the remaining range, a
// quarter at half range, and uPointCount must not exceed the 16 array slots. Fog reaches about 63%
// at a distance of 1 / uFogDensity.
const char* const kLitFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec3 vObject;
in vec3 vObjectNormal;
in vec2 vUv;
in vec4 vColour;
uniform sampler2D uTexture;
uniform float uTile;        // metres per repeat; 0: the mesh's own uv
uniform float uOpacity;
uniform float uShininess;
uniform int uUnlit;
uniform int uAdditive;
uniform vec3 uEye;
uniform vec3 uSunDirection; // the way the light travels
uniform vec3 uSunColour;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uFogColour;
uniform float uFogDensity;
uniform int uPointCount;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;  // world to the sun's clip space
uniform int uShadows;
uniform vec3 uPointPosition[16];
uniform vec3 uPointColour[16];
uniform float uPointRange[16];
out vec4 fragColour;

vec4 albedo() {
    if (uTile <= 0.0) return texture(uTexture, vUv);
    // Mapped from the object's own space at its real size, from the three axes blended by the
    // normal: scaled boxes do not stretch it and moving objects do not swim through it.
    vec3 w = pow(abs(normalize(vObjectNormal)), vec3(4.0));
    w /= (w.x + w.y + w.z);
    vec3 p = vObject / uTile;
    vec4 near = texture(uTexture, p.zy) * w.x + texture(uTexture, p.xz) * w.y + texture(uTexture, p.xy) * w.z;
    // A blurred sample at a seventh of the scale against the texture's average breaks up the
    // repeats across wide floors and walls.
    vec3 q = p * 0.143 + 0.37;
    vec3 broad = (textureLod(uTexture, q.zy, 3.0) * w.x + textureLod(uTexture, q.xz, 3.0) * w.y +
                  textureLod(uTexture, q.xy, 3.0) * w.z).rgb;
    vec3 average = textureLod(uTexture, vec2(0.5), 7.0).rgb;
    float variation = dot(broad, vec3(1.0)) / max(dot(average, vec3(1.0)), 1e-3);
    return vec4(near.rgb * mix(1.0, variation, 0.7), near.a);
}

// How much of the sun reaches this point: 1 in the open, down to 0 in the shadow of what
// stands between it and the sun. Four filtered comparisons half a texel apart soften the edge
// about as much as nine plain ones, at less than half the lookups.
float sunlight(vec3 n) {
    if (uShadows == 0) return 1.0;
    vec4 s = uShadowMatrix * vec4(vWorld, 1.0);
    vec3 c = s.xyz / s.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - max(dot(n, -uSunDirection), 0.0));
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float z = c.z - bias;
    float lit = texture(uShadowMap, vec3(c.xy + vec2(-0.5, -0.5) * texel, z)) + texture(uShadowMap, vec3(c.xy + vec2(0.5, -0.5) * texel, z)) +
                texture(uShadowMap, vec3(c.xy + vec2(-0.5, 0.5) * texel, z)) + texture(uShadowMap, vec3(c.xy + vec2(0.5, 0.5) * texel, z));
    return lit * 0.25;
}

void main() {
    vec4 base = albedo() * vColour;
    float alpha = base.a * uOpacity;
    vec3 toEye = uEye - vWorld;
    float distance = length(toEye);
    vec3 colour = base.rgb;
    if (uUnlit == 0) {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        vec3 v = toEye / max(distance, 1e-4);
        vec3 l = -uSunDirection;
        // Hemisphere ambient: faces turned down get the ground's bounce, which also darkens
        // undersides the way occlusion would.
        vec3 light = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
        float sun = sunlight(n);
        light += uSunColour * max(dot(n, l), 0.0) * sun;
        vec3 highlight = vec3(0.0);
        if (uShininess > 0.0) {
            vec3 h = normalize(l + v);
            highlight = uSunColour * 0.35 * pow(max(dot(n, h), 0.0), uShininess) * step(0.0, dot(n, l)) * sun;
        }
        for (int i = 0; i < uPointCount; ++i) {
            vec3 toLight = uPointPosition[i] - vWorld;
            float d = length(toLight);
            float fade = clamp(1.0 - d / max(uPointRange[i], 1e-3), 0.0, 1.0);
            light += uPointColour[i] * fade * fade * max(dot(n, toLight / max(d, 1e-4)), 0.0);
        }
        colour = colour * light + highlight;
    }
    float fog = 1.0 - exp(-pow(distance * uFogDensity, 2.0));
    if (uAdditive != 0) colour *= 1.0 - fog;  // light added on top fades out instead
    else colour = mix(colour, uFogColour, fog);
    fragColour = vec4(colour, alpha);
}
)";

// The sun's depth map: the same instanced vertices, depth only.
const char* const kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;
layout(location = 8) in vec4 aJoints;
layout(location = 9) in vec4 aWeights;
uniform mat4 uViewProjection;
uniform int uSkinned;
uniform mat4 uBones[48];
void main() {
    vec4 position = vec4(aPosition, 1.0);
    if (uSkinned != 0)
        position = (aWeights.x * uBones[int(aJoints.x)] + aWeights.y * uBones[int(aJoints.y)] +
                    aWeights.z * uBones[int(aJoints.z)] + aWeights.w * uBones[int(aJoints.w)]) * position;
    gl_Position = uViewProjection * aModel * position;
}
)";

// Nothing to write: depth is stored without the shader's help, and this pass has no colour output.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// Needs no vertex attributes: ids 0, 1 and 2 become (-1, -1), (3, -1) and (-1, 3), and the
// overhang is clipped. With z equal to w the depth is 1, the far plane, so over a depth buffer
// cleared to 1 the depth test must let equal values pass.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    // One triangle that covers the view.
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Each pixel is unprojected to the far plane for its view direction; the matrix leaves out the
// camera's position, so walking does not shift the sky. Above the horizon the blend is up to the
// power 0.6, so up = 0.5 is already about 66% zenith. Below it, uBelow is reached in full at up =
// -0.25. The sun is two powers of one cosine: 3000 gives a tight disc, 12 a wide faint glow.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;  // of the camera's rotation only
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColour;
out vec4 fragColour;
void main() {
    vec4 far = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w);
    float up = dir.y;
    vec3 colour = up >= 0.0 ? mix(uHorizon, uZenith, pow(up, 0.6)) : mix(uHorizon, uBelow, clamp(-up * 4.0, 0.0, 1.0));
    float toSun = max(dot(dir, -uSunDirection), 0.0);
    colour += uSunColour * (pow(toSun, 3000.0) * 3.0 + pow(toSun, 12.0) * 0.12);
    fragColour = vec4(colour, 1.0);
}
)";

namespace {

// The driver's log of a shader or a program (the two have the same pair of queries).
template <class GetValue, class GetLog> std::string infoLog(GLuint id, GetValue getValue, GetLog getLog) {
    // GL counts the closing zero in this length and reports 0 when there is no log. The buffer has
    // at least one zeroed char, so data() is then a valid empty string.
    GLint length = 0;
    getValue(id, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    getLog(id, length, nullptr, log.data());
    return log.data();
}

GLuint compile(GLenum kind, const char* source, const std::string& what) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // The log belongs to the shader, so it has to be copied out before the delete.
        const std::string log = infoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        throw std::runtime_error(what + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log);
    }
    return shader;
}

}  // namespace

GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const std::string& what) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, what);
    GLuint fs = 0;
    // compile deletes only the shader it failed on, so if the fragment stage throws, the finished
    // vertex shader has to be released here.
    try {
        fs = compile(GL_FRAGMENT_SHADER, fragmentSource, what);
    } catch (...) {
        glDeleteShader(vs);
        throw;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader only marks it, and it goes when the program does, so both can be
    // let go here whether or not the link worked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        const std::string log = infoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        throw std::runtime_error(what + " program: " + log);
    }
    return program;
}

// Leaves no texture bound on the active unit, whatever was bound before. The unpack alignment also
// stays at 1 afterwards, as it is context state.
GLuint uploadTexture(int size, const std::uint8_t* rgba, bool repeat) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Must follow the upload, since the smaller levels are made from level 0, and without them the
    // mipmapped filter below would leave the texture incomplete. The lit shader also reads level 7
    // as the texture's average: for a side of 128 that is a single texel, 128 / 2^7 = 1.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

}  // namespace rl::gl
