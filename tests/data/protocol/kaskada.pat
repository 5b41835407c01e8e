[DAT]
T_PAT=20251201080000

[Aplikace-ZD]
VC=51002
RGTYP=1
TYP=322201
PocOkruhu=2
Mereni1=2
Mereni2=5
Km=1.0
Kh=1.0
Atm=0.0978
Tabl=2
TlakVodyTB=Voda 1.600 MPa

[Aplikace-PI]
NAZOK=Pára kaskáda
NAZOK2=ELVOR 20
hmpr=40
tepv=250
tlakv=1.3
snimtlzac=0
snimtlkon=2.5
abssnim=1
teplomer=2
sigprut=1
Kaskada=1
pomerDp=10
Odecitat=1

[Aplikace-V]
hmpr=8
tepv=95
sigprut=1
teplomer=0
teplZ=0
teplK=150

[Aplikace-PSE]
TypClony=0
Rdp=63
DPotrubi=200
dClony=132.5
UmistT=0
UmistP=1

[Aplikace-VSE]
TypClony=3
Rdp=25
DPotrubi=80
dClony=48.2

[Aplikace-N]
NAZOK=Napájecí voda
NAZOK2=ELVOR 20
hmpr=30
tepv=105
Predavaci=1
sigprut=0
Kaskada=1
pomerDp=4

[Tabulky-Voda]
TlakvodyTB=Voda 1.600 MPa

[Aplikace-O]
Iout=1
Iout1min=0
Iout1=50
IoutU1=t/h
Iout2min=0
Iout2=10
IoutU2=t/h
