// A non-owning reference to something callable, for callbacks that are not on
// a hot path: the jumps' "between pieces" check, the workers' stop check. It is
// two pointers, copied by value, and must not outlive what it refers to (pass
// it down a call, never keep it). Hot paths take the callable as a template
// parameter instead, so that it is inlined.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace jackpot {

template <typename Signature>
class FunctionRef;

template <typename Result, typename... Args>
class FunctionRef<Result(Args...)> {
public:
    // A function, called directly.
    FunctionRef(Result (*function)(Args...)) noexcept : call_(&call_function) { target_.function = function; }

    // A callable object (a lambda, most often), called where it stands; a
    // const one through a const pointer. Kept from clang-format, which lays a
    // requires-clause out one way in version 14 and another in 19.
    // clang-format off
    template <typename Callable>
        requires(!std::is_same_v<std::remove_cvref_t<Callable>, FunctionRef> &&
                 !std::is_function_v<std::remove_reference_t<Callable>> &&
                 std::is_invocable_r_v<Result, Callable&, Args...>)
    FunctionRef(Callable&& callable) noexcept : call_(&call_object<std::remove_reference_t<Callable>>) {
        if constexpr (std::is_const_v<std::remove_reference_t<Callable>>) {
            target_.constant = std::addressof(callable);
        } else {
            target_.object = std::addressof(callable);
        }
    }
    // clang-format on

    Result operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

private:
    union Target {
        void* object;
        const void* constant;
        Result (*function)(Args...);
    };

    static Result call_function(Target target, Args... args) { return target.function(std::forward<Args>(args)...); }

    template <typename Callable>
    static Result call_object(Target target, Args... args) {
        if constexpr (std::is_const_v<Callable>) {
            return (*static_cast<Callable*>(target.constant))(std::forward<Args>(args)...);
        } else {
            return (*static_cast<Callable*>(target.object))(std::forward<Args>(args)...);
        }
    }

    Target target_;
    Result (*call_)(Target, Args...);
};

}  // namespace jackpot
