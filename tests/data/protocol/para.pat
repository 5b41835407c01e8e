[DAT]
T_PAT=20251103141522

[Aplikace-ZD]
VC=20513
RGTYP=1
TYP=311101
PocOkruhu=1
Mereni1=0
Km=1.02
Kh=0.98
Atm=0.0981
Tabl=2
Tlak Vody=Voda 1.60 MPa
TlakVodyTB=Voda 1.600 MPa

[Aplikace-PI]
NAZOK=Pára teplárna
NAZOK2=ELVOR 20
GJOULE=1
hmpr=12.5
tepv=210
tlakv=1.0
snimtlzac=0
snimtlkon=1.6
abssnim=0
teplomer=1
teplZ=0
teplK=400
snimtldvou=1
sigprut=1
lin=0
Kaskada=0
teplkon=0
konsprutkon=0

[Aplikace-PSE]
TypClony=2
Rdp=25
DPotrubi=150
dClony=90.12
UmistT=1
UmistP=0
ShutKons=164
Kappa=1.3
MiV=1.5E-05
TxDD=1.2E-05
Txd=1.6E-05

[Tabulky-Voda]
TlakvodyTB=Voda 1.600 MPa

[Aplikace-O]
Iout=1
Iout1min=0
Iout1=20
IoutU1=t/h
Iout2min=0
Iout2=400
IoutU2=°C
