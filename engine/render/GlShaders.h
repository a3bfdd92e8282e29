// The renderer's shader sources, in the GLSL ES 3.0 subset (no version line:
// GlProgram adds it). Kept apart from GlRenderer.cpp so the C++ reads on its own.
#pragma once

namespace engine::shaders {

// The lit shader is built in variants (SHADOWS 0 none, 1 one tap, 2 four taps; FOG; TEXTURED):
// a software rasteriser runs both sides of a branch for every pixel, so what a frame does not
// use is left out of the text rather than switched off by a uniform.
inline const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
out vec3 vWorld;
out vec3 vNormal;
#if TEXTURED
uniform vec4 uUvTransform;
out vec2 vUv;
#endif
#if SHADOWS
uniform mat4 uLightViewProj;
out vec3 vLight;
#endif
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMat * aNormal;
#if TEXTURED
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
#if SHADOWS
  // The light's projection is orthographic (w is 1): the map coordinate is linear, so it is
  // made here once per vertex and interpolated exactly.
  vec4 l = uLightViewProj * world;
  vLight = l.xyz * 0.5 + 0.5 - vec3(0.0, 0.0, 0.0015);
#endif
  gl_Position = uViewProj * world;
}
)";

inline const char* kLitFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
uniform vec3 uColor;
uniform float uAlpha;
uniform float uEmission;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uCamPos;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#if FOG
uniform vec3 uFogColor;
uniform vec3 uFog;
#endif
#if SHADOWS
in vec3 vLight;
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;

// Each lookup of the linear depth texture is already a 2x2 comparison; soft shadows take
// four of them half a texel apart (a 3x3-texel footprint for four taps instead of nine).
float shadowAt(vec3 p) {
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
#if SHADOWS == 1
  return texture(uShadow, p);
#else
  float h = 0.5 * uShadowTexel;
  return 0.25 * (texture(uShadow, p + vec3(-h, -h, 0.0)) + texture(uShadow, p + vec3(h, -h, 0.0)) +
                 texture(uShadow, p + vec3(-h, h, 0.0)) + texture(uShadow, p + vec3(h, h, 0.0)));
#endif
}
#endif
out vec4 fragColor;

void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 base = uColor;
#if TEXTURED
  base *= texture(uTex, vUv).rgb;
#endif
  vec3 toLight = -uLightDir;
#if SHADOWS
  float lit = shadowAt(vLight);
#else
  float lit = 1.0;
#endif
  float diffuse = max(dot(n, toLight), 0.0) * lit;
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 viewDir = normalize(uCamPos - vWorld);
  float spec = pow(max(dot(n, normalize(toLight + viewDir)), 0.0), 48.0) * 0.25 * lit;
  vec3 color = base * (ambient + diffuse * uLightColor) + spec * uLightColor;
  color = mix(color, base, uEmission);
#if FOG
  float d = length(uCamPos - vWorld);
  float f = clamp((d - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
  color = mix(color, uFogColor, f);
#endif
  fragColor = vec4(color, uAlpha);
}
)";

inline const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPos, 1.0); }
)";

inline const char* kDepthFragment = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// The view ray's far and near points are projective in screen space: interpolated as
// homogeneous vectors and divided per pixel they are exact, with no matrix per pixel.
inline const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec4 vFar;
out vec4 vNear;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vFar = uInvViewProj * vec4(p, 1.0, 1.0);
  vNear = uInvViewProj * vec4(p, -1.0, 1.0);
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment = R"(
in vec4 vFar;
in vec4 vNear;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
  vec3 c = dir.y > 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6)) : mix(uHorizon, uGround, pow(-dir.y, 0.35));
  float sun = max(dot(dir, uSunDir), 0.0);
  c += uSunColor * (pow(sun, 900.0) * 1.5 + pow(sun, 12.0) * 0.18);
  fragColor = vec4(c, 1.0);
}
)";

// The edge filter: the picture's brightness at the pixel and at its four corners (each a bilinear
// lookup of four texels) says where an edge runs; two and four lookups along it are blended, and the
// wider blend kept only where it stays within the local brightness range (no smeared detail).
inline const char* kEdgeFilterVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

inline const char* kEdgeFilterFragment = R"(
in vec2 vUv;
uniform sampler2D uPicture;
uniform vec2 uTexel;
out vec4 fragColor;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
void main() {
  vec3 m = texture(uPicture, vUv).rgb;
  float lm = dot(m, kLuma);
  float nw = dot(texture(uPicture, vUv + vec2(-0.5, -0.5) * uTexel).rgb, kLuma);
  float ne = dot(texture(uPicture, vUv + vec2(0.5, -0.5) * uTexel).rgb, kLuma);
  float sw = dot(texture(uPicture, vUv + vec2(-0.5, 0.5) * uTexel).rgb, kLuma);
  float se = dot(texture(uPicture, vUv + vec2(0.5, 0.5) * uTexel).rgb, kLuma);
  float lo = min(lm, min(min(nw, ne), min(sw, se)));
  float hi = max(lm, max(max(nw, ne), max(sw, se)));
  vec2 dir = vec2((sw + se) - (nw + ne), (nw + sw) - (ne + se));
  float reduce = max((nw + ne + sw + se) * 0.03125, 0.0078125);
  dir = clamp(dir / (min(abs(dir.x), abs(dir.y)) + reduce), -8.0, 8.0) * uTexel;
  vec3 near = 0.5 * (texture(uPicture, vUv - dir * 0.1667).rgb + texture(uPicture, vUv + dir * 0.1667).rgb);
  vec3 wide = near * 0.5 + 0.25 * (texture(uPicture, vUv - dir * 0.5).rgb + texture(uPicture, vUv + dir * 0.5).rgb);
  float lw = dot(wide, kLuma);
  fragColor = vec4(lw < lo || lw > hi ? near : wide, 1.0);
}
)";

inline const char* kUiVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aShape;
uniform mat4 uProj;
out vec2 vUv;
out vec4 vColor;
out vec4 vShape;
void main() {
  vUv = aUv;
  vColor = aColor;
  vShape = aShape;
  gl_Position = uProj * vec4(aPos, 1.0);
}
)";

inline const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vShape;
uniform sampler2D uAtlas;
uniform float uEdge;
out vec4 fragColor;
// Three kinds of quad share one draw, so this is straight-line code with one atlas fetch: a
// software rasteriser would run every branch for every pixel anyway.
void main() {
  vec4 t = texture(uAtlas, vUv);
  float w = max(fwidth(t.a), 0.004) * 0.75;
  float sdf = smoothstep(uEdge - w, uEdge + w, t.a);
  vec2 q = abs(vUv) - vShape.yz + vShape.w;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.w;
  float box = clamp(0.5 - d, 0.0, 1.0);
  vec4 image = t * vColor;
  vec4 glyph = vec4(t.rgb * vColor.rgb, vColor.a * sdf);
  vec4 rounded = vec4(vColor.rgb, vColor.a * box);
  fragColor = vShape.x < 0.5 ? image : (vShape.x < 1.5 ? glyph : rounded);
}
)";

}  // namespace engine::shaders
