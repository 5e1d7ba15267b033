#pragma once

// A library of two kinds of option type, built in variants that change it the ways a release
// might: a plain struct's layout, hidden fields, a call added or removed.
#include <memory>

#define TOY_API __attribute__((visibility("default")))

struct Plain {
    int a = 0;
#ifdef TOY_GROW_PLAIN
    int b = 0;
#endif
};

class TOY_API Hidden {
  public:
    Hidden();
    ~Hidden();
    int a() const;
#ifdef TOY_ADD_CALL
    int b() const;
#endif

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

TOY_API int usePlain(const Plain& p);
#ifndef TOY_REMOVE_CALL
TOY_API int useHidden(const Hidden& h);
#endif
