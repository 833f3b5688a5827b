#include <iostream>

int main()
{
    std::cerr << "qorvanex-server: not built yet\n";
    return 1;
}
