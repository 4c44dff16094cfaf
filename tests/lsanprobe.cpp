// Leaks on purpose: the sanitizer run checks that LeakSanitizer reports it
// before it relies on LeakSanitizer finding ours.
#include <cstdlib>

int *leaked;

int main()
{
    leaked = static_cast<int *>(std::malloc(sizeof(int) * 7));
    leaked[0] = 1;
    leaked = nullptr;
    return 0;
}
