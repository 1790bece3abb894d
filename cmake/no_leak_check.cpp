// No leak check in the GL test programs that link this file: the GL driver
// (Mesa under Xvfb) leaves a few allocations behind in a module it unloads,
// which are not ours to report, and the check at exit, which stops every
// thread to scan its stack, has crashed ("Tracer caught signal 11") on the
// driver's threads winding down after every test had passed. The code they
// draw with is checked for leaks by the headless tests.
extern "C" int __lsan_is_turned_off() { return 1; }
