// Engine transforms as glm matrices and back. Internal to the render .cpp files: glm stays out
// of the render layer's public headers.
#pragma once

#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include "render/frame_builder.h"

namespace arena::render {

// Translation * rotation * scale, as a TRS transform composes.
inline glm::mat4 Trs(Vector3 p, Quaternion q, Vector3 s) {
    glm::mat4 m = glm::mat4_cast(glm::quat(q.w, q.x, q.y, q.z));
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = glm::vec4(p.x, p.y, p.z, 1.0f);
    return m;
}

// Column-major, as GL takes it.
inline Matrix4 ToArray(const glm::mat4& m) {
    Matrix4 out;
    std::memcpy(out.data(), glm::value_ptr(m), sizeof out);
    return out;
}

}  // namespace arena::render
