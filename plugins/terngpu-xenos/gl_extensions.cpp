// Asks the driver afresh on every call, so a context must be current and callers that ask often
// should keep the answer.
#define GL_GLEXT_PROTOTYPES 1
#include "plugins/terngpu-xenos/gl_extensions.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace tern::gpu {

bool GLVersionAtLeast(int major, int minor) {
    GLint have_major = 0, have_minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &have_major);
    glGetIntegerv(GL_MINOR_VERSION, &have_minor);
    // 4.0 satisfies 3.3 although its minor number is lower.
    return have_major > major || (have_major == major && have_minor >= minor);
}

bool HasExtension(std::string_view name) {
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
        const auto* each = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        // Compares whole names, so a mere prefix does not match.
        if (each && name == each) return true;
    }
    return false;
}

}  // namespace tern::gpu
