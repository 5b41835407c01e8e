#include <cstdio>

int main()
{
    std::puts("elvorctl");
    return 0;
}
