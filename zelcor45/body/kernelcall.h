#pragma once

// The bracket around every kernel call of the body wrapper: kernel logging is switched off
// while the wrapper works and restored to what it was on every way out.
class ZelcorKernelCall {
public:
    ZelcorKernelCall();
    ~ZelcorKernelCall();
    ZelcorKernelCall(const ZelcorKernelCall&) = delete;
    ZelcorKernelCall& operator=(const ZelcorKernelCall&) = delete;

private:
    bool wasLogging_;
};
