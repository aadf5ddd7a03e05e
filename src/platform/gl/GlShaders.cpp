/*
 * Holds the GLSL bodies of the renderer's programs and turns them into linked GL programs. A table
 * pairs each name with a vertex and a fragment body; ComposeShader puts the dialect's version line
 * and precision defaults in front. BeginProgram issues compiles and link without asking for a
 * result, and FinishProgram later asks, logs failures and releases the stages; CompileProgram runs
 * both in a row. Whatever makes or finishes a program needs a current GL context. Attribute
 * locations are fixed in the text, so vertex layouts set up elsewhere must agree with them.
 */
#include "platform/gl/GlShaders.h"

#include "platform/log.h"

#include "platform/gl/GlApi.h"

namespace gl {
namespace {

// Meshes with per-instance model matrices (locations 4..7).
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uColor;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vLightPos;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = mat3(model) * aNormal;
  vUV = aUV;
  // The tint in linear light, worked out at the vertices: a shape's vertices share
  // one colour, so the pixels get the same value as raising each of them would.
  vColor = vec4(pow(uColor.rgb * aColor.rgb, vec3(2.2)), uColor.w * aColor.w);
  vLightPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// The unlit path raises the colour to 1/2.2, undoing the vertex stage's 2.2, so with a white
// texture the tint comes out as given. Points outside the shadow map count as fully lit. The depth
// bias grows from 0.0008 facing the sun to 0.0028 edge-on, where a surface would most easily
// shadow itself. Direct light wraps past the edge: ndl 0 still gives 0.2 / 1.2, about 0.17, and it
// reaches zero at -0.2. Full shadow leaves 35% of it, but no highlight.
const char* kLitFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vLightPos;
uniform sampler2D uTex;
uniform highp sampler2DShadow uShadow;
uniform float uLit;
uniform float uRim;
uniform float uShadowOn;
uniform vec3 uSunDir;
// The light's colours come already in linear space: worked out once a frame on the
// CPU, where a software rasteriser would raise them to 2.2 for every pixel.
uniform vec3 uSunLinear;
uniform vec3 uSkyTopLinear;
uniform vec3 uHorizonLinear;
uniform vec3 uGroundLinear;
uniform vec3 uCameraPos;
uniform vec2 uShadowTexel;
uniform vec3 uFog; // where the fog starts, 1 / its depth, how much of it
layout(location = 0) out vec4 fragColor;

float shadowAt(vec4 lp, float ndl) {
  vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
  if (uShadowOn < 0.5 || p.z > 1.0 || p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) return 1.0;
  float bias = 0.0008 + 0.002 * (1.0 - clamp(ndl, 0.0, 1.0));
  // Four bilinear comparisons in a rotated square: 16 texels of softness.
  vec2 o = uShadowTexel;
  float s = texture(uShadow, vec3(p.xy + vec2(-0.6, -1.4) * o, p.z - bias));
  s += texture(uShadow, vec3(p.xy + vec2(1.4, -0.6) * o, p.z - bias));
  s += texture(uShadow, vec3(p.xy + vec2(0.6, 1.4) * o, p.z - bias));
  s += texture(uShadow, vec3(p.xy + vec2(-1.4, 0.6) * o, p.z - bias));
  return s * 0.25;
}

void main() {
  vec4 tex = texture(uTex, vUV);
  vec3 base = vColor.rgb * tex.rgb;
  float alpha = vColor.w * tex.w;
  if (uLit < 0.5) {
    fragColor = vec4(pow(base, vec3(1.0 / 2.2)), alpha);
    return;
  }
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCameraPos - vWorldPos);
  float ndl = dot(n, uSunDir);
  float shadow = shadowAt(vLightPos, ndl);
  float direct = clamp((ndl + 0.2) / 1.2, 0.0, 1.0) * mix(0.35, 1.0, shadow);
  vec3 sky = mix(uGroundLinear, uSkyTopLinear, n.y * 0.5 + 0.5);
  vec3 h = normalize(uSunDir + v);
  // x^48 as x^16 cubed, by squaring: a software rasteriser's pow is a log and an exp.
  float x = max(dot(n, h), 0.0);
  float x2 = x * x;
  float x4 = x2 * x2;
  float x8 = x4 * x4;
  float x16 = x8 * x8;
  float highlight = x16 * x16 * x16 * 0.22 * shadow;
  float facing = 1.0 - max(dot(n, v), 0.0);
  float rim = facing * facing * facing * uRim;
  vec3 color = base * (sky * 0.55 + uSunLinear * direct) + vec3(highlight) + uHorizonLinear * rim;
  float d = length(uCameraPos - vWorldPos);
  float fog = clamp((d - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  color = mix(color, uHorizonLinear, fog);
  fragColor = vec4(pow(color, vec3(1.0 / 2.2)), alpha);
}
)";

// Reads position and model matrix from the same locations as the lit program, so one mesh VAO
// serves both. The transform must stay equal to the lit stage's vLightPos, or the stored depths
// and the compared ones would disagree.
const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
uniform mat4 uLightViewProj;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  gl_Position = uLightViewProj * model * vec4(aPosition, 1.0);
}
)";

// The colour is a constant with nothing in it; the depth that matters comes from gl_Position.
const char* kDepthFragment = R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// A full-screen triangle showing the sky gradient along the view direction.
// The view ray's near and far ends are worked out at the corners: both are linear in
// the screen position before their divide, so the pixels get them by interpolation.
const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec4 vNear;
out vec4 vFar;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNear = uInvViewProj * vec4(p, -1.0, 1.0);
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  gl_Position = vec4(p, 0.9999, 1.0);
}
)";

const char* kSkyFragment = R"(
in vec4 vNear;
in vec4 vFar;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uSkyBottom;
uniform vec3 uSunDir;
uniform vec3 uClouds; // the cloud sea far below: its height, the time for its drift, 1 when shown
layout(location = 0) out vec4 fragColor;

float skyHash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float skyNoise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(skyHash(i), skyHash(i + vec2(1.0, 0.0)), u.x), mix(skyHash(i + vec2(0.0, 1.0)), skyHash(i + vec2(1.0, 1.0)), u.x),
             u.y);
}

void main() {
  vec3 origin = vNear.xyz / vNear.w;
  vec3 dir = normalize(vFar.xyz / vFar.w - origin);
  float up = smoothstep(0.0, 0.65, dir.y);
  vec3 c = mix(uSkyHorizon, uSkyTop, up);
  c = mix(c, uSkyBottom, smoothstep(0.0, -0.5, dir.y));
  if (dir.y < 0.0 && uClouds.z > 0.5) {
    // Far below the platform: deep water under drifting puffs of cloud, each with its
    // shadow on the water, hazing toward the horizon. The void has a floor to fall to.
    float t = max((uClouds.x - origin.y) / dir.y, 0.0);
    vec2 q = (origin.xz + dir.xz * t) * 0.045 + vec2(uClouds.y * 0.01, uClouds.y * 0.004);
    float n = skyNoise(q) * 0.65 + skyNoise(q * 2.6 + vec2(3.1, 7.7)) * 0.35;
    float puff = smoothstep(0.55, 0.74, n);
    float shade = smoothstep(0.48, 0.7, skyNoise(q + vec2(0.35, 0.22)));
    float far = clamp(t / 320.0, 0.0, 1.0);
    vec3 deep = mix(uSkyBottom, vec3(0.1, 0.33, 0.6), 0.7);
    vec3 sea = deep * (1.0 - 0.22 * shade) + vec3(0.05, 0.08, 0.1) * n;
    vec3 cloud = vec3(1.0, 0.99, 0.97) * (0.86 + 0.14 * n);
    vec3 below = mix(sea, cloud, puff);
    below = mix(below, uSkyHorizon, far * 0.85);
    c = mix(uSkyHorizon, below, smoothstep(0.0, 0.2, -dir.y));
  }
  float sun = max(dot(dir, uSunDir), 0.0); // to the 64th power, by squaring
  sun *= sun;
  sun *= sun;
  sun *= sun;
  sun *= sun;
  sun *= sun;
  sun *= sun;
  c += vec3(1.0, 0.95, 0.8) * sun * 0.35;
  fragColor = vec4(c, 1.0);
}
)";

// Camera-facing particle quads: soft round blobs.
const char* kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// r is 0 at the quad's centre, 1 at the middle of each edge and about 1.41 at the corners. The
// white added to the core is capped at 1 per channel.
const char* kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  float r = length(vUV * 2.0 - 1.0);
  float a = smoothstep(1.0, 0.55, r);
  float core = smoothstep(0.5, 0.0, r) * 0.35;
  fragColor = vec4(min(vColor.rgb + vec3(core), vec3(1.0)), vColor.w * a);
}
)";

// 2D: sprites, glyphs and rounded rectangles in one vertex format. Rounded
// corners come from a signed distance in the rectangle's own pixels.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aLocal;
layout(location = 4) in vec4 aShape;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
out vec2 vLocal;
out vec4 vShape;
void main() {
  vUV = aUV;
  vColor = aColor;
  vLocal = aLocal;
  vShape = aShape;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// vShape holds half the size in xy, the corner radius in z and a switch in w; at 0.5 or below the
// texture's alpha is kept as it is. With half size (50, 20) and radius 8, the point (50, 0) gives
// q = (8, -12) and dist 0, so coverage 0.5; the corner (50, 20) gives dist about 3.3 and vanishes.
// The edge thus fades over one pixel, centred on the outline. The texture still multiplies the
// colour, so a plain rectangle needs a white one bound.
const char* kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec2 vLocal;
in vec4 vShape;
uniform sampler2D uTex;
layout(location = 0) out vec4 fragColor;
void main() {
  vec4 c = vColor * texture(uTex, vUV);
  if (vShape.w > 0.5) {
    vec2 q = abs(vLocal) - vShape.xy + vec2(vShape.z);
    float dist = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.z;
    c.w *= clamp(0.5 - dist, 0.0, 1.0);
  }
  fragColor = c;
}
)";

// The names are the lookup keys, and the first entry doubles as FindShader's fallback, so the
// order matters.
const std::vector<ShaderSource> kSources = {
    {"lit", kLitVertex, kLitFragment}, {"depth", kDepthVertex, kDepthFragment},
    {"sky", kSkyVertex, kSkyFragment}, {"particle", kParticleVertex, kParticleFragment},
    {"ui", kUiVertex, kUiFragment},
};

// Asks for no compile status, which could make the driver finish the compile first. GL copies the
// text during glShaderSource, so the caller's string may be a temporary.
GLuint MakeStage(GLenum stage, const std::string& text) {
  GLuint s = glCreateShader(stage);
  const char* p = text.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  return s;
}

// Logs a stage that did not compile; true when it did.
bool StageCompiled(GLuint shader, GLenum stage, const char* name) {
  // Starting at 0 makes a query that writes nothing count as a failure.
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return true;
  // Starts empty so it prints safely if GL writes nothing; a log beyond 2047 characters is cut.
  char log[2048] = "";
  glGetShaderInfoLog(shader, sizeof log, nullptr, log);
  spdlog::error("gl: shader '{}' ({}) does not compile: {}", name,
                stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
  return false;
}

} // namespace

const std::vector<ShaderSource>& ShaderSources() { return kSources; }

// An unknown name gives the first entry, lit, rather than an error; a caller that needs to know
// must compare the returned name.
const ShaderSource& FindShader(std::string_view name) {
  for (const auto& s : kSources)
    if (name == s.name) return s;
  return kSources.front();
}

// The version line has to come before everything else in the source, so a body must not carry its
// own.
std::string ComposeShader(const char* body, ShaderDialect dialect, bool fragment) {
  std::string out = dialect == ShaderDialect::Es300 ? "#version 300 es\n" : "#version 330 core\n";
  // ES fragment stages have no default float precision and only mediump ints, so both are set; ES
  // vertex stages already default to highp. Desktop GLSL accepts these lines without effect.
  if (fragment)
    out += "precision highp float;\nprecision highp int;\n";
  else
    out += "precision highp float;\n";
  out += body;
  return out;
}

// The result owns three GL names, which only FinishProgram releases, so each one begun must be
// finished.
PendingProgram BeginProgram(const ShaderSource& source, ShaderDialect dialect) {
  PendingProgram p;
  p.vertex = MakeStage(GL_VERTEX_SHADER, ComposeShader(source.vertex, dialect, false));
  p.fragment = MakeStage(GL_FRAGMENT_SHADER, ComposeShader(source.fragment, dialect, true));
  p.program = glCreateProgram();
  glAttachShader(p.program, p.vertex);
  glAttachShader(p.program, p.fragment);
  // Linked at once, not after asking whether the stages compiled: asking would wait for
  // them. A stage that failed makes the link fail, and FinishProgram says which.
  glLinkProgram(p.program);
  return p;
}

unsigned FinishProgram(PendingProgram& pending, const char* name) {
  GLint ok = 0;
  // This query blocks until the link is done, which is where the deferred waiting happens.
  glGetProgramiv(pending.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    // Both stages' logs, then the link's when both compiled.
    const bool vertexOk = StageCompiled(pending.vertex, GL_VERTEX_SHADER, name);
    // Called separately from the test below, as joining both calls with && would skip the fragment
    // stage's log when the vertex stage fails.
    const bool fragmentOk = StageCompiled(pending.fragment, GL_FRAGMENT_SHADER, name);
    if (vertexOk && fragmentOk) {
      char log[2048] = "";
      glGetProgramInfoLog(pending.program, sizeof log, nullptr, log);
      spdlog::error("gl: program '{}' does not link: {}", name, log);
    }
    glDeleteProgram(pending.program);
    // Makes the value returned below 0, the sign of failure.
    pending.program = 0;
  }
  // Shaders still attached to a linked program are only marked for deletion and go when the
  // program does; after a failed link the program is already deleted, so they go now.
  glDeleteShader(pending.vertex);
  glDeleteShader(pending.fragment);
  // Copied out before the reset below clears it; from here the caller owns the program.
  const unsigned program = pending.program;
  pending = {};
  return program;
}

unsigned CompileProgram(const ShaderSource& source, ShaderDialect dialect) {
  PendingProgram pending = BeginProgram(source, dialect);
  return FinishProgram(pending, source.name);
}

} // namespace gl
