/*
 * Growing Impl leaves the size of Hidden unchanged, since Hidden holds just a pointer, whereas
 * growing Plain changes what callers allocate.
 */
#include "toy.h"

struct Hidden::Impl {
    int a = 1;
#ifdef TOY_GROW_HIDDEN
    int b = 2;
#endif
};

Hidden::Hidden() : impl_(std::make_unique<Impl>()) {}
Hidden::~Hidden() = default;

int Hidden::a() const {
    return impl_->a;
}

#ifdef TOY_ADD_CALL
int Hidden::b() const {
    return 2;
}
#endif

int usePlain(const Plain& p) {
    return p.a;
}

#ifndef TOY_REMOVE_CALL
int useHidden(const Hidden& h) {
    return h.a();
}
#endif
