#pragma once

#include <cstring>

namespace core {

template <typename Signature>
class callback;

// A copyable value that binds a member function to an object. Calling it calls the
// member on the object, reaching the override of the object's dynamic class when the
// member is virtual. An empty callback must not be called: test bound() first.
template <typename R, typename... P>
class callback<R(P...)> {
public:
    callback() = default;

    template <typename C>
    callback(R (C::*method)(P...), C* object) : invoker(&invoke<C>), object(object) {
        static_assert(sizeof method <= sizeof this->method, "member pointer does not fit");
        memcpy(this->method, &method, sizeof method);
    }

    bool bound() const { return invoker != nullptr; }

    R operator()(P... arguments) const { return invoker(*this, arguments...); }

private:
    template <typename C>
    static R invoke(const callback& self, P... arguments) {
        R (C::*method)(P...);
        memcpy(&method, self.method, sizeof method);
        return (static_cast<C*>(self.object)->*method)(arguments...);
    }

    R (*invoker)(const callback&, P...) = nullptr;
    // The member pointer of whatever class was bound, restored by the invoker made for
    // that class.
    alignas(void*) unsigned char method[2 * sizeof(void*)] = {};
    void* object = nullptr;  // not owned
};

template <typename T>
struct non_deduced {
    using type = T;
};

// Binds method to object. object may point to a class derived from the method's class.
template <typename C, typename R, typename... P>
callback<R(P...)> make_callback(R (C::*method)(P...), typename non_deduced<C>::type* object) {
    return callback<R(P...)>(method, object);
}

}  // namespace core
