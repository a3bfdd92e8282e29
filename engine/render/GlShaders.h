// The renderer's shader sources, in the GLSL ES 3.0 subset (no version line:
// GlProgram adds it). Kept apart from GlRenderer.cpp so the C++ reads on its own.
#pragma once

namespace engine::shaders {

// The lit shader is built in variants (SHADOWS 0 none, 1 one tap, 2 four taps; FOG; TEXTURED;
// DETAIL): a software rasteriser runs both sides of a branch for every pixel, so what a draw does
// not use is left out of the text rather than switched off by a uniform. Every pixel of the world
// runs it, and the pixel is what a software rasteriser pays for, so the light is worked out per
// vertex: the ambient, the sun and the fog distance are linear across a flat face (the ground,
// the road, the boxes the world is built of) and interpolated there exactly. The pixel keeps the
// texture, the shadow tap and the fog's clamp. DETAIL 1, for the small things near the camera
// (the cars above all), also takes its normal per pixel for the highlight and the rim light that
// outlines a car against a dark sky; it costs only the few pixels those things cover.
inline const char* kLitVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec3 uCamPos;
uniform vec3 uCamForward;
uniform vec3 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform float uEmission;
// The colour's share the sun lights, and the share nothing shades (ambient, or all of it when the
// material glows).
out vec3 vSunlit;
out vec3 vAmbient;
#if TEXTURED
uniform vec4 uUvTransform;
out vec2 vUv;
#endif
#if SHADOWS
uniform mat4 uShadowMatrix;
out vec3 vLight;
#endif
#if FOG
uniform vec3 uFog;  // start, 1 / (end - start)
out float vFog;
#endif
#if DETAIL
out vec3 vToEye;
out vec3 vNormal;
#endif
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormalMat * aNormal);
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 sun = max(dot(n, -uLightDir), 0.0) * uLightColor;
  vAmbient = uColor * mix(ambient, vec3(1.0), uEmission);
  vSunlit = uColor * sun * (1.0 - uEmission);
#if TEXTURED
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
#if SHADOWS
  // The light's projection is orthographic: the map coordinate is linear, so it is made here
  // once per vertex and interpolated exactly.
  vLight = (uShadowMatrix * world).xyz;
#endif
#if FOG
  // Fog by the distance along the view, linear in the position: exact across the largest face.
  vFog = (dot(world.xyz - uCamPos, uCamForward) - uFog.x) * uFog.y;
#endif
#if DETAIL
  vToEye = uCamPos - world.xyz;
  vNormal = uNormalMat * aNormal;
#endif
  gl_Position = uViewProj * world;
}
)";

inline const char* kLitFragment = R"(
in vec3 vSunlit;
in vec3 vAmbient;
uniform float uAlpha;
#if TEXTURED
in vec2 vUv;
uniform sampler2D uTex;
#endif
#if FOG
in float vFog;
uniform vec3 uFogColor;
#endif
#if DETAIL
in vec3 vToEye;
in vec3 vNormal;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uRimColor;
uniform float uEmission;
#endif
#if SHADOWS
in vec3 vLight;
uniform sampler2DShadow uShadow;
uniform float uShadowTexel;
uniform vec3 uShadowBox;  // the box the map holds: centre, half size

// Each lookup of the linear depth texture is already a 2x2 comparison; soft shadows take
// four of them half a texel apart (a 3x3-texel footprint for four taps instead of nine).
// The map repeats across the world: outside its box it holds another place, so there it answers lit.
float shadowAt(vec3 p) {
  vec2 d = abs(p.xy - uShadowBox.xy);
  float outside = step(uShadowBox.z, max(d.x, d.y));
#if SHADOWS == 1
  return max(texture(uShadow, p), outside);
#else
  float h = 0.5 * uShadowTexel;
  return max(0.25 * (texture(uShadow, p + vec3(-h, -h, 0.0)) + texture(uShadow, p + vec3(h, -h, 0.0)) +
                     texture(uShadow, p + vec3(-h, h, 0.0)) + texture(uShadow, p + vec3(h, h, 0.0))),
             outside);
#endif
}
#endif
out vec4 fragColor;

void main() {
#if SHADOWS
  float lit = shadowAt(vLight);
#else
  float lit = 1.0;
#endif
  vec3 color = vAmbient + vSunlit * lit;
#if TEXTURED
  color *= texture(uTex, vUv).rgb;
#endif
#if DETAIL
  vec3 n = normalize(vNormal);
  vec3 toEye = normalize(vToEye);
  // The highlight's power of 48 by squaring: x^32 * x^16.
  float x = max(dot(n, normalize(toEye - uLightDir)), 0.0);
  float x2 = x * x;
  float x4 = x2 * x2;
  float x8 = x4 * x4;
  float x16 = x8 * x8;
  float spec = x16 * x16 * x16 * 0.25 * lit * (1.0 - uEmission);
  // The rim: the edges turned away from the camera catch the sky's light, whatever the sun does.
  float r = 1.0 - max(dot(n, toEye), 0.0);
  color += spec * uLightColor + uRimColor * (r * r * r * (1.0 - uEmission));
#endif
#if FOG
  color = mix(color, uFogColor, clamp(vFog, 0.0, 1.0));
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

// The sky: the pixels no mesh covered. A perspective camera's far and near planes are affine in
// the screen (their points' w does not change across it), so the view ray, their difference, is
// made at the three corners and interpolated exactly; the pixel only normalises it. Its gradient
// takes three square roots, and the sun's disc and glow powers of the cosine by squaring (896 for 900).
inline const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(p, -1.0, 1.0);
  vRay = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFragment = R"(
in vec3 vRay;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
  vec3 dir = normalize(vRay);
  bool up = dir.y > 0.0;
  // The gradient's powers (5/8 up, 3/8 down) by square roots, which cost a software rasteriser
  // one instruction each where a pow is a polynomial.
  float r2 = sqrt(abs(dir.y));
  float r4 = sqrt(r2);
  float r8 = sqrt(r4);
  vec3 c = mix(uHorizon, up ? uZenith : uGround, (up ? r2 : r4) * r8);
  float s = max(dot(dir, uSunDir), 0.0);
  float s2 = s * s;
  float s4 = s2 * s2;
  float s8 = s4 * s4;
  float s16 = s8 * s8;
  float s32 = s16 * s16;
  float s64 = s32 * s32;
  float s128 = s64 * s64;
  float s256 = s128 * s128;
  float s512 = s256 * s256;
  c += uSunColor * (s512 * s256 * s128 * 1.5 + s8 * s4 * 0.18);
  fragColor = vec4(c, 1.0);
}
)";

// The edge filter, at one texel of the picture per pixel (the top preset's own size): the pixel and
// its four neighbours, fetched without filtering, say where a stair-step edge runs; the pixel is
// blended toward the neighbour across it, by how much the step stands out from its surroundings.
// Five plain fetches: a software rasteriser pays for every filtered lookup many times over. A
// picture smaller than the window (the frame budget shrank it) is scaled up by one filtered lookup.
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
out vec4 fragColor;
const vec3 kLuma = vec3(0.299, 0.587, 0.114);
void main() {
#if SCALED
  fragColor = vec4(texture(uPicture, vUv).rgb, 1.0);
#else
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 top = textureSize(uPicture, 0) - 1;
  vec3 c = texelFetch(uPicture, p, 0).rgb;
  vec3 n = texelFetch(uPicture, min(p + ivec2(0, 1), top), 0).rgb;
  vec3 s = texelFetch(uPicture, max(p - ivec2(0, 1), ivec2(0)), 0).rgb;
  vec3 e = texelFetch(uPicture, min(p + ivec2(1, 0), top), 0).rgb;
  vec3 w = texelFetch(uPicture, max(p - ivec2(1, 0), ivec2(0)), 0).rgb;
  float lc = dot(c, kLuma), ln = dot(n, kLuma), ls = dot(s, kLuma), le = dot(e, kLuma), lw = dot(w, kLuma);
  float lo = min(lc, min(min(ln, ls), min(le, lw)));
  float hi = max(lc, max(max(ln, ls), max(le, lw)));
  // Across rows (a horizontal edge) or across columns, and to which side the step is steeper.
  bool rows = abs(ln + ls - 2.0 * lc) >= abs(le + lw - 2.0 * lc);
  vec3 a = rows ? n : e;
  vec3 b = rows ? s : w;
  float la = rows ? ln : le;
  float lb = rows ? ls : lw;
  vec3 other = abs(la - lc) >= abs(lb - lc) ? a : b;
  // How far the pixel stands out from the mean of its neighbours, against the local contrast:
  // a lone step blends by up to a half, flat ground and fine texture (no contrast) not at all.
  float range = hi - lo;
  float k = range > max(0.05, hi * 0.125) ? clamp(abs((ln + ls + le + lw) * 0.25 - lc) / range, 0.0, 1.0) : 0.0;
  fragColor = vec4(mix(c, other, 0.5 * k * k * (3.0 - 2.0 * k)), 1.0);
#endif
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
// KIND 0 texture, 1 distance field, 2 rounded rectangle: the screen's UI draws each run of quads
// with the variant for its kind, since a software rasteriser would run every branch for every
// pixel. KIND 3 is all three in straight-line code with one atlas fetch, for the world's sprites.
void main() {
#if KIND == 0
  fragColor = texture(uAtlas, vUv) * vColor;
#elif KIND == 1
  vec4 t = texture(uAtlas, vUv);
  float w = max(fwidth(t.a), 0.004) * 0.75;
  fragColor = vec4(t.rgb * vColor.rgb, vColor.a * smoothstep(uEdge - w, uEdge + w, t.a));
#elif KIND == 2
  vec2 q = abs(vUv) - vShape.yz + vShape.w;
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vShape.w;
  fragColor = vec4(vColor.rgb, vColor.a * clamp(0.5 - d, 0.0, 1.0));
#else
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
#endif
}
)";

}  // namespace engine::shaders
